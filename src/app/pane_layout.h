#pragma once

#include <QPlainTextDocumentLayout>
#include <QString>
#include <QTextBlock>
#include <QTextOption>
#include <QTimer>
#include <vector>

class QPlainTextEdit;
class QTextLayout;

namespace isci {

// The result pane's layout. Qt wraps a line that has no break opportunity at a cost that grows
// with the square of the line's length, in one step that shuts the event loop out. This layout
// lays out a long line itself, breaking it where Qt's WrapAtWordBoundaryOrAnywhere does (at a
// word boundary where a wrapped line has one, anywhere where it has none) at a cost that grows
// with the line's length: one step that prepares the whole line, as Qt does for any line it
// shows, then a bounded slice of lines at each turn of the loop. Shorter lines are laid out by
// the plain layout.
class PaneLayout : public QPlainTextDocumentLayout {
 public:
  explicit PaneLayout(QTextDocument* document);

  // A long block not laid out yet gets its first lines at once and the rest in later turns.
  QRectF blockBoundingRect(const QTextBlock& block) const override;

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override;

 private:
  // A long block partly laid out, found by its layout and its place in the document as it stood
  // when its layout began; its handle is not kept, as it may outlive the block.
  struct Growing {
    QTextLayout* layout;
    int start;
    int end;
    qreal width;
    QTextOption option;    // the document's
    QTextOption anywhere;  // the same, wrapping anywhere
    int lines = 0;
    qreal height = 0;
    QString window = {};  // a stretch of the block's text, from windowStart on
    int windowStart = 0;
  };

  bool laysOut(const QTextBlock& block) const;
  void begin(QTextBlock block);
  // Lays out lines of `block` for a bounded time; true once it is laid out whole.
  bool step(Growing& growing, QTextBlock block);
  // The text of `block` from `from` to `to`, counted in the block, out of the window.
  static QStringView textOf(Growing& growing, const QTextBlock& block, int from, int to);
  // The block `growing` lays out, `shift` characters on from where it was; none when that block
  // is gone or changed.
  QTextBlock blockOf(const Growing& growing, int shift) const;
  void stepFirst();
  void forgetTouched(int from, int charsRemoved, int charsAdded);

  std::vector<Growing> growing_;
  QTimer steps_;
  int blockCount_ = 1;  // as the plain layout last saw it
};

// Gives `pane` a document of its own, laid out by a PaneLayout, in the pane's font.
void usePaneLayout(QPlainTextEdit& pane);

}  // namespace isci
