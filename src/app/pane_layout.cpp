#include "app/pane_layout.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <climits>
#include <cmath>

namespace isci {

namespace {

// Blocks longer than this are laid out here. Below it the plain layout takes a few milliseconds
// even for a line without a break opportunity, and lays it out exactly as before.
constexpr int kLongBlock = 16 * 1024;

// How long one turn of the event loop lays out lines for, and how many lines it lays out
// between looks at the clock.
constexpr qint64 kStepMilliseconds = 20;
constexpr int kLinesBetweenLooks = 32;

bool wraps(QTextOption::WrapMode mode) {
  return mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
}

// A rectangle that covers the whole pane, as the plain layout asks views to repaint.
QRectF everywhere(const QTextDocument& document) {
  return QRectF(0., -document.documentMargin(), 1000000000., 1000000000.);
}

bool breakableSpace(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }

// Ends `line`, filled anywhere up to `width`, at its last break opportunity instead, where it
// does not end at one already and has one. `text` is the block's. As in Qt's own layout, a line
// may end where a line break is allowed and after a run of breakable spaces.
void endAtWordBoundary(QTextLine& line, const QString& text, qreal width) {
  const int from = line.textStart();
  const int next = from + line.textLength();
  if (next >= text.size()) return;
  // The character after the line is the context that decides whether the line may end there.
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.constData() + from, next - from + 1);
  const auto mayEndAt = [&](int at) {
    if (breakableSpace(text[at - 1]) && !breakableSpace(text[at])) return true;
    breaks.setPosition(at - from);
    return breaks.isAtBoundary();
  };
  if (mayEndAt(next)) return;
  for (int at = next - 1; at > from; --at) {
    if (mayEndAt(at)) return line.setNumColumns(at - from, width);
  }
}

}  // namespace

PaneLayout::PaneLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {
  steps_.setInterval(0);
  connect(&steps_, &QTimer::timeout, this, &PaneLayout::stepFirst);
}

bool PaneLayout::laysOut(const QTextBlock& block) const {
  return block.isValid() && block.isVisible() && block.length() > kLongBlock &&
         wraps(document()->defaultTextOption().wrapMode());
}

QRectF PaneLayout::blockBoundingRect(const QTextBlock& block) const {
  if (laysOut(block) && block.layout()->lineCount() == 0)
    const_cast<PaneLayout*>(this)->begin(block);
  return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void PaneLayout::begin(const QTextBlock& block) {
  const QTextDocument& doc = *document();
  QTextLayout* layout = block.layout();
  std::erase_if(growing_, [layout](const Growing& g) { return g.layout == layout; });

  // Filling each line anywhere costs the line's own length; the word boundary is looked for
  // within the line afterwards.
  QTextOption option = doc.defaultTextOption();
  const bool wordBoundaries = option.wrapMode() != QTextOption::WrapAnywhere;
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout->setTextOption(option);
  // The width the plain layout gives a line: the view's, which the frame has while lines wrap.
  const qreal viewWidth = frameBoundingRect(nullptr).width();
  qreal width = viewWidth > 0 ? viewWidth : qreal(INT_MAX);
  width -= 2 * doc.documentMargin();
  if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
    width -= QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));

  const int linesBefore = doc.lineCount();
  // A view that draws the lines laid out so far would otherwise drop the shaped text after it.
  layout->setCacheEnabled(true);
  layout->beginLayout();
  growing_.push_back({block, layout, block.position(), block.position() + block.length(),
                      block.text(), width, wordBoundaries});
  if (step(growing_.back()))
    growing_.pop_back();
  else
    steps_.start();
  if (doc.lineCount() != linesBefore) emit documentSizeChanged(documentSize());
}

bool PaneLayout::step(Growing& g) {
  const qreal margin = document()->documentMargin();
  QElapsedTimer spent;
  spent.start();
  bool done = false;
  for (int made = 1;; ++made) {
    QTextLine line = g.layout->createLine();
    if (!line.isValid()) {
      done = true;
      break;
    }
    line.setLeadingIncluded(true);
    line.setLineWidth(g.width);
    if (g.wordBoundaries) endAtWordBoundary(line, g.text, g.width);
    line.setPosition(QPointF(margin, g.height));
    g.height += line.height();
    if (line.leading() < 0) g.height += std::ceil(line.leading());
    if (made % kLinesBetweenLooks == 0 && spent.elapsed() >= kStepMilliseconds) break;
  }
  if (done) finish(g);
  g.lines = g.layout->lineCount();
  g.block.setLineCount(g.lines);
  return done;
}

void PaneLayout::finish(Growing& g) {
  // Frees the shaped text, as the plain layout does once a block is laid out.
  g.layout->setCacheEnabled(false);
  g.layout->endLayout();
}

void PaneLayout::stepFirst() {
  if (growing_.empty()) return steps_.stop();
  Growing& g = growing_.front();
  // Laid out afresh meanwhile, as a new width does by clearing every block's lines.
  if (g.layout->lineCount() != g.lines) {
    g.layout->setCacheEnabled(false);
    growing_.erase(growing_.begin());
    return;
  }
  const QTextDocument& doc = *document();
  const int linesBefore = doc.lineCount();
  if (step(g)) growing_.erase(growing_.begin());
  if (doc.lineCount() != linesBefore) emit documentSizeChanged(documentSize());
  emit update(everywhere(doc));
}

void PaneLayout::forgetTouched(int from, int charsRemoved) {
  std::erase_if(growing_, [&](Growing& g) {
    if (from >= g.end) return false;  // a change after the block, such as a report's next lines
    // A change before the block leaves it whole but moves it: it is laid out afresh when next
    // shown. A change in it has replaced or removed it, and the plain layout clears what is left.
    if (from + charsRemoved < g.start) {
      finish(g);
      g.block.clearLayout();
      g.block.setLineCount(1);
    }
    return true;
  });
}

void PaneLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
  forgetTouched(from, charsRemoved);
  QTextDocument& doc = *document();
  QTextBlock changed = doc.findBlock(from);
  // Within one block, the plain layout lays the block out again at once; a long one is left to
  // the steps instead.
  if (doc.blockCount() == blockCount_ && laysOut(changed) &&
      changed == doc.findBlock(std::max(0, from + charsRemoved + charsAdded - 1))) {
    changed.clearLayout();
    blockBoundingRect(changed);
    emit documentSizeChanged(documentSize());
    emit update(everywhere(doc));
    return;
  }
  QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
  blockCount_ = doc.blockCount();
}

void usePaneLayout(QPlainTextEdit& pane) {
  // Set up as the pane sets up the document it builds itself, which this one replaces.
  const int cursorWidth = pane.cursorWidth();
  auto* document = new QTextDocument(&pane);
  document->setDocumentLayout(new PaneLayout(document));
  document->documentLayout()->setPaintDevice(pane.viewport());
  document->setDefaultFont(pane.font());
  pane.setDocument(document);
  pane.setCursorWidth(cursorWidth);
}

}  // namespace isci
