#include "app/pane_writer.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "search/line_matcher.h"
#include "support/markers.h"

// The result pane as a report reaches it in several batches: it replaces what the pane held,
// and once the report has ended the pane is as a text set at once leaves it.
class PaneWriterTest : public QObject {
  Q_OBJECT

 private slots:
  void aReportInBatchesEndsAsATextSetAtOnce() {
    QPlainTextEdit pane;
    pane.resize(300, 100);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setPlainText(QStringLiteral("typed by the operator"));
    QTest::keyClicks(&pane, QStringLiteral(" and more"));
    QVERIFY(pane.document()->isModified());

    const isci::LineMatcher matcher("x", "", true);
    isci::PaneWriter writer(pane);
    writer.startReport();
    writer.addMarker(isci::kBeginMarker);
    writer.showPending();
    QString expected = QString::fromStdString(testsupport::kBegin);
    for (int batch = 1; batch <= 3; ++batch) {
      for (int n = 1; n <= 40; ++n) {
        QCOMPARE(writer.addFound({1, "K", static_cast<std::size_t>(n), "x", matcher}),
                 isci::Next::Line);
        expected += QStringLiteral("\nK ==== Line: %1 ====> x").arg(n);
      }
      writer.showPending();
    }
    writer.addMarker(isci::kEndMarker);
    expected += QLatin1Char('\n') + QString::fromStdString(testsupport::kEnd);
    writer.finish();
    QVERIFY2(pane.toPlainText() != expected, "the end is shown on the pane's own thread");
    QCoreApplication::sendPostedEvents();

    QCOMPARE(pane.toPlainText(), expected);
    QTextDocument& document = *pane.document();
    QVERIFY(document.isUndoRedoEnabled());
    QCOMPARE(document.availableUndoSteps(), 0);
    QVERIFY(!document.isModified());
    QCOMPARE(pane.textCursor().position(), 0);
    QCOMPARE(pane.verticalScrollBar()->value(), 0);
  }

  // The report's end reaches the pane on its own thread after the writer has gone, as a search
  // that ended on its own thread leaves it; a pane that went first is left alone.
  void theReportsEndOutlivesTheWriterButNotThePane() {
    QPlainTextEdit pane;
    auto gone = std::make_unique<QPlainTextEdit>();
    for (QPlainTextEdit* box : {&pane, gone.get()}) {
      isci::PaneWriter writer(*box);
      writer.startReport();
      writer.addMarker(isci::kBeginMarker);
      writer.addMarker(isci::kEndMarker);
      writer.finish();
    }
    gone.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(pane.toPlainText(),
             QString::fromStdString(testsupport::kBegin + "\n" + testsupport::kEnd));
    QVERIFY(!pane.document()->isModified());
  }
};

QTEST_MAIN(PaneWriterTest)
#include "pane_writer_test.moc"
