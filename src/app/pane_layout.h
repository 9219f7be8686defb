#pragma once

#include <QPlainTextDocumentLayout>
#include <QString>
#include <QTextBlock>
#include <QTimer>
#include <vector>

class QPlainTextEdit;
class QTextLayout;

namespace isci {

// The result pane's layout. Qt wraps a line that has no break opportunity at a cost that grows
// with the square of the line's length, in one step that shuts the event loop out; this layout
// lays out a long line itself, a bounded slice of lines at each turn of the loop, at a cost that
// grows with its length, breaking it where Qt's WrapAtWordBoundaryOrAnywhere does: at a word
// boundary where a wrapped line has one, anywhere where it has none. Shorter lines are laid out
// by the plain layout.
class PaneLayout : public QPlainTextDocumentLayout {
 public:
  explicit PaneLayout(QTextDocument* document);

  // A long block not laid out yet gets its first lines at once and the rest in later turns.
  QRectF blockBoundingRect(const QTextBlock& block) const override;

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override;

 private:
  // A long block partly laid out, with its place in the document and its text as they stood
  // when its layout began.
  struct Growing {
    QTextBlock block;
    QTextLayout* layout;
    int start;
    int end;
    QString text;
    qreal width;
    bool wordBoundaries;
    int lines = 0;
    qreal height = 0;
  };

  bool laysOut(const QTextBlock& block) const;
  void begin(const QTextBlock& block);
  // Lays out lines for a bounded time; true once the block is laid out whole.
  bool step(Growing& growing);
  void finish(Growing& growing);
  void stepFirst();
  void forgetTouched(int from, int charsRemoved);

  std::vector<Growing> growing_;
  QTimer steps_;
  int blockCount_ = 1;  // as the plain layout last saw it
};

// Gives `pane` a document of its own, laid out by a PaneLayout, in the pane's font.
void usePaneLayout(QPlainTextEdit& pane);

}  // namespace isci
