#include "app/pane_layout.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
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

// The block's text that the layout reads at a time around the line it lays out; taking the
// whole block's at once would cost the step that shows its first lines its whole length.
constexpr int kTextWindow = 64 * 1024;

// True when a line, filled anywhere, ends within a word although it has a break opportunity
// before that; Qt's own wrapping ends such a line at the opportunity. `line` is the line's text
// and the character after it, which decides whether the line may end there. As in Qt's layout,
// a line may end where a line break is allowed and after breakable spaces.
bool endsInAWordAfterABreak(QStringView line) {
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line.data(), line.size());
  const auto mayEndAt = [&](qsizetype at) {
    if (breakableSpace(line[at - 1]) && !breakableSpace(line[at])) return true;
    breaks.setPosition(at);
    return breaks.isAtBoundary();
  };
  const qsizetype next = line.size() - 1;
  if (mayEndAt(next)) return false;
  for (qsizetype at = next - 1; at > 0; --at) {
    if (mayEndAt(at)) return true;
  }
  return false;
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

void PaneLayout::begin(QTextBlock block) {
  const QTextDocument& doc = *document();
  QTextLayout* layout = block.layout();
  std::erase_if(growing_, [layout](const Growing& g) { return g.layout == layout; });

  // Filling a line anywhere costs the line's own length. Qt's wrapping at a word boundary also
  // goes through the word that does not fit, to its end: a line is wrapped that way only when
  // it has a boundary to end at, so that a long word is gone through once, not once a line.
  const QTextOption option = doc.defaultTextOption();
  QTextOption anywhere = option;
  anywhere.setWrapMode(QTextOption::WrapAnywhere);
  layout->setTextOption(anywhere);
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
  growing_.push_back(
      {layout, block.position(), block.position() + block.length(), width, option, anywhere});
  if (step(growing_.back(), block))
    growing_.pop_back();
  else
    steps_.start();
  if (doc.lineCount() != linesBefore) emit documentSizeChanged(documentSize());
}

bool PaneLayout::step(Growing& g, QTextBlock block) {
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
    const int next = line.textStart() + line.textLength();
    if (g.option.wrapMode() != QTextOption::WrapAnywhere && next < block.length() - 1 &&
        endsInAWordAfterABreak(textOf(g, block, line.textStart(), next + 1))) {
      g.layout->setTextOption(g.option);
      line.setLineWidth(g.width);
      g.layout->setTextOption(g.anywhere);
    }
    line.setPosition(QPointF(margin, g.height));
    g.height += line.height();
    if (line.leading() < 0) g.height += std::ceil(line.leading());
    // The block's first line takes Qt's preparation of the whole block, which no slice can
    // shorten; the slice that shows the first lines is counted from there.
    if (made == 1) spent.restart();
    if (made % kLinesBetweenLooks == 0 && spent.elapsed() >= kStepMilliseconds) break;
  }
  if (done) {
    // Frees the shaped text, as the plain layout does once a block is laid out.
    g.layout->setCacheEnabled(false);
    g.layout->endLayout();
    g.layout->setTextOption(g.option);
  }
  g.lines = g.layout->lineCount();
  block.setLineCount(g.lines);
  return done;
}

QStringView PaneLayout::textOf(Growing& g, const QTextBlock& block, int from, int to) {
  if (from < g.windowStart || to > g.windowStart + g.window.size()) {
    QTextCursor window(block);
    window.setPosition(block.position() + from);
    window.setPosition(
        block.position() + std::min(block.length() - 1, std::max(to, from + kTextWindow)),
        QTextCursor::KeepAnchor);
    g.window = window.selectedText();
    g.windowStart = from;
  }
  return QStringView(g.window).mid(from - g.windowStart, to - from);
}

QTextBlock PaneLayout::blockOf(const Growing& g, int shift) const {
  const QTextBlock block = document()->findBlock(g.start + shift);
  if (!block.isValid() || block.layout() != g.layout || block.position() != g.start + shift ||
      block.length() != g.end - g.start)
    return {};
  return block;
}

void PaneLayout::stepFirst() {
  if (growing_.empty()) return steps_.stop();
  Growing& g = growing_.front();
  const QTextBlock block = blockOf(g, 0);
  // Laid out afresh meanwhile, as a new width has every block laid out.
  if (!block.isValid() || g.layout->lineCount() != g.lines) {
    if (block.isValid()) g.layout->setCacheEnabled(false);
    growing_.erase(growing_.begin());
    return;
  }
  const QTextDocument& doc = *document();
  const int linesBefore = doc.lineCount();
  if (step(g, block)) growing_.erase(growing_.begin());
  if (doc.lineCount() != linesBefore) emit documentSizeChanged(documentSize());
  emit update(everywhere(doc));
}

void PaneLayout::forgetTouched(int from, int charsRemoved, int charsAdded) {
  std::erase_if(growing_, [&](const Growing& g) {
    if (from >= g.end) return false;  // a change after the block, such as a report's next lines
    // A change before the block moves it: it is laid out afresh when next shown. One that
    // reaches into it has replaced or removed it, and the plain layout clears what is left.
    if (from + charsRemoved < g.start) {
      QTextBlock block = blockOf(g, charsAdded - charsRemoved);
      if (block.isValid()) {
        g.layout->setCacheEnabled(false);
        block.clearLayout();
        block.setLineCount(1);
      }
    }
    return true;
  });
}

void PaneLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
  forgetTouched(from, charsRemoved, charsAdded);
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
