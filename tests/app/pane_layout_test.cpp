#include "app/pane_layout.h"

#include <QPair>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <memory>

namespace {

// Where each line of a block starts in its text, and its top.
using Lines = QList<QPair<int, qreal>>;

// Repeats `piece` until the text is `length` characters long.
QString filled(const QString& piece, int length) {
  QString text;
  while (text.size() < length) text += piece;
  return text.left(length);
}

// A line of a stored script that inserts a large binary value.
QString statementWithLiteral(int digits) {
  return QStringLiteral("insert into t values (1, 0x") +
         filled(QStringLiteral("0f3a9c57e1d2b486"), digits) + QStringLiteral(") -- status");
}

}  // namespace

// A line too long for Qt's own layout to wrap in good time is laid out by the pane's layout:
// its lines break where the plain layout breaks them, after an edit and at a new width too.
class PaneLayoutTest : public QObject {
  Q_OBJECT

 private:
  // A plain pane and one with the pane layout, side by side at the same width.
  std::unique_ptr<QPlainTextEdit> plain_;
  std::unique_ptr<QPlainTextEdit> pane_;

  // The lines of the second block, once it is laid out whole.
  static Lines linesOfLine(QPlainTextEdit& box) {
    const QTextBlock block = box.document()->findBlockByNumber(1);
    box.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout& layout = *block.layout();
    const auto whole = [&] {
      if (layout.lineCount() == 0) return false;
      const QTextLine last = layout.lineAt(layout.lineCount() - 1);
      return last.textStart() + last.textLength() == block.length() - 1;
    };
    if (!QTest::qWaitFor(whole, 20000)) return {};
    Lines lines;
    for (int i = 0; i < layout.lineCount(); ++i)
      lines.append({layout.lineAt(i).textStart(), layout.lineAt(i).y()});
    return lines;
  }

  void resizeBoth(int width) {
    for (QPlainTextEdit* box : {plain_.get(), pane_.get()}) box->resize(width, 300);
  }

 private slots:
  void init() {
    plain_ = std::make_unique<QPlainTextEdit>();
    pane_ = std::make_unique<QPlainTextEdit>();
    isci::usePaneLayout(*pane_);
    resizeBoth(600);
    for (QPlainTextEdit* box : {plain_.get(), pane_.get()}) {
      // As the window's pane: a scroll bar that came and went would change the width meanwhile.
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->show();
      QVERIFY(QTest::qWaitForWindowExposed(box));
    }
  }
  void cleanup() {
    plain_.reset();
    pane_.reset();
  }

  void longLinesWrapWhereThePlainLayoutWrapsThem_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("words and punctuation") << filled(
        QStringLiteral("select a.b, c-d from t where (e = 'f/g') and h.i_j  >= 10 "), 40000);
    QTest::newRow("a literal with no break opportunity") << statementWithLiteral(40000);
    QTest::newRow("tabs, no-break spaces and letters beyond ASCII")
        << filled(QString::fromUtf8("Šifra\tKoličina\u00a0kos  ČŽ—x.y.z "), 30000);
    QTest::newRow("words around a literal")
        << filled(QStringLiteral("update t set a = 1 "), 15000) + statementWithLiteral(20000) +
               filled(QStringLiteral(" where b in (2, 3)"), 9000);
  }
  void longLinesWrapWhereThePlainLayoutWrapsThem() {
    QFETCH(QString, line);
    const QString text = QStringLiteral("before\n") + line + QStringLiteral("\nafter");
    for (QPlainTextEdit* box : {plain_.get(), pane_.get()}) box->setPlainText(text);
    const Lines lines = linesOfLine(*plain_);
    QVERIFY(lines.size() > 100);
    QCOMPARE(linesOfLine(*pane_), lines);

    resizeBoth(450);
    QCOMPARE(linesOfLine(*pane_), linesOfLine(*plain_));

    for (QPlainTextEdit* box : {plain_.get(), pane_.get()}) {
      QTextCursor cursor(box->document()->findBlockByNumber(1));
      cursor.setPosition(cursor.position() + 5000);
      cursor.insertText(QStringLiteral("inserted "));
    }
    QCOMPARE(linesOfLine(*pane_), linesOfLine(*plain_));
    QCOMPARE(pane_->toPlainText(), plain_->toPlainText());
  }

  // Lines that come after a long line while it is being laid out join the pane, and a text
  // that replaces it meanwhile is laid out afresh.
  void changesWhileALongLineIsLaidOut() {
    const QString line = statementWithLiteral(2 << 20);
    const auto startLayingOut = [&] {
      pane_->setPlainText(QStringLiteral("before\n") + line);
      const QTextBlock block = pane_->document()->findBlockByNumber(1);
      pane_->document()->documentLayout()->blockBoundingRect(block);
      QVERIFY(block.layout()->lineCount() > 0);
    };
    startLayingOut();
    QTextCursor end(pane_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\nafter"));
    QCOMPARE(pane_->toPlainText(), QStringLiteral("before\n") + line + QStringLiteral("\nafter"));
    QVERIFY(!linesOfLine(*pane_).isEmpty());

    startLayingOut();
    const QString other = QStringLiteral("before\n") + statementWithLiteral(30000);
    pane_->setPlainText(other);
    plain_->setPlainText(other);
    QCOMPARE(linesOfLine(*pane_), linesOfLine(*plain_));
  }
};

QTEST_MAIN(PaneLayoutTest)
#include "pane_layout_test.moc"
