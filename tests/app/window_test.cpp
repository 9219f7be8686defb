/*
 * Builds a fresh TForm1 for each test, shows it, and compares its widgets with fixed expectations,
 * without starting a search. Most checks are tables of rows that name a widget, which control()
 * looks up by object name, so renaming a widget in the form breaks its rows here. The remaining
 * tests send key strokes or set long texts and read the widgets back. All of them share form_,
 * which init() fills and cleanup() empties around every data row.
 */
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/FMain.h"
#include "app/error_display.h"

// The window as it opens: texts, start-up values, layout and keyboard order. Sizes are those
// of the design at 96 dots per inch, the offscreen platform's density.
class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Declared before form_, so it is destroyed after the window that was built on it. Its handler
  // drops every message.
  isci::ErrorDisplay errors_{QStringLiteral("Isci"), [](const QString&, const QString&) {}};
  std::unique_ptr<TForm1> form_;

  // Finds a widget by object name and type at any depth below the window. A missing name or a
  // wrong type ends the whole run through qFatal, so callers use the result without a null check.
  // Without a template argument any kind of widget matches.
  template <typename T = QWidget>
  T* control(const QString& name) {
    T* widget = form_->findChild<T*>(name);
    if (!widget) qFatal("no control %s", qPrintable(name));
    return widget;
  }

 private slots:
  void init() {
    // Qt Test calls init() before each data row as well, so a resize or a typed text in one row
    // can't reach the next.
    form_ = std::make_unique<TForm1>(errors_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void captionAndSize() {
    // Checked first, because at another density the pixel sizes would differ without the layout
    // being wrong.
    QVERIFY2(form_->logicalDpiY() == 96, "the sizes below are the design's at 96 dots per inch");
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("Išči po SQL-u"));
    QCOMPARE(form_->frameGeometry(), QRect(192, 107, 870, 809));
  }

  void boxesOpenWithStartUpValues_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("fServer") << "fServer"
                             << "(local)";
    QTest::newRow("fDataBase") << "fDataBase"
                               << "msVelmora";
    QTest::newRow("fUser") << "fUser"
                           << "";
    QTest::newRow("fPassword") << "fPassword"
                               << "";
    QTest::newRow("fTable") << "fTable"
                            << "RunSQLPost";
    QTest::newRow("fMemoField") << "fMemoField"
                                << "SQLExp";
    QTest::newRow("fReturnField") << "fReturnField"
                                  << "Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje";
    QTest::newRow("fOrderBy") << "fOrderBy"
                              << "Kljuc, Poz";
    // The box opens with its own name as text, so a search started without typing looks for that
    // word.
    QTest::newRow("fPogoj1 keeps its design text") << "fPogoj1"
                                                   << "fPogoj1";
    QTest::newRow("fPogoj2") << "fPogoj2"
                             << "";
  }
  void boxesOpenWithStartUpValues() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QCOMPARE(control<QLineEdit>(box)->text(), text);
    // A text longer than its box shows from its start.
    QCOMPARE(control<QLineEdit>(box)->cursorPosition(), 0);
  }

  void checkBoxButtonAndPane() {
    QCOMPARE(form_->fTrim->text(), QStringLiteral("Trim line"));
    QVERIFY(form_->fTrim->isChecked());
    QCOMPARE(form_->bIsci->text(), QString::fromUtf8("Išči"));
    // In a dialog, either flag could let Enter typed in a box press the button.
    QVERIFY(!form_->bIsci->isDefault());
    QVERIFY(!form_->bIsci->autoDefault());
    QVERIFY(form_->fResult->toPlainText().isEmpty());
    // The operator can type into the pane, which is why the Tab test below also checks that the
    // pane stayed empty.
    QVERIFY(!form_->fResult->isReadOnly());
  }

  // Places are exact and relative to Panel1, while sizes are lower bounds: Label1 must sit at (16,
  // 16) and be at least 34 by 13.
  void labelCaptions_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Label1") << "Label1"
                            << "Server:" << QPoint(16, 16) << QSize(34, 13);
    QTest::newRow("Label2") << "Label2"
                            << "Database:" << QPoint(16, 40) << QSize(49, 13);
    QTest::newRow("Label3") << "Label3"
                            << "User:" << QPoint(48, 64) << QSize(25, 13);
    QTest::newRow("Label4") << "Label4"
                            << "Password:" << QPoint(16, 88) << QSize(49, 13);
    QTest::newRow("Label5") << "Label5"
                            << "Table:" << QPoint(216, 16) << QSize(30, 13);
    QTest::newRow("Label6") << "Label6"
                            << "MemoField:" << QPoint(216, 40) << QSize(54, 13);
    QTest::newRow("Label7") << "Label7"
                            << "Vrne:" << QPoint(216, 64) << QSize(25, 13);
    QTest::newRow("Label11") << "Label11"
                             << "Order:" << QPoint(216, 88) << QSize(29, 13);
    QTest::newRow("Label8") << "Label8"
                            << "Pogoj 1:" << QPoint(424, 48) << QSize(39, 13);
    QTest::newRow("Label9") << "Label9"
                            << "Pogoj 2:" << QPoint(424, 88) << QSize(39, 13);
    QTest::newRow("Label10") << "Label10"
                             << "Rezultat:" << QPoint(8, 116) << QSize(42, 13);
  }
  // Labels size themselves to their caption: at least the design size, never cut.
  void labelCaptions() {
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    auto* l = control<QLabel>(label);
    QCOMPARE(l->text(), caption);
    QCOMPARE(l->parentWidget(), form_->Panel1);
    QCOMPARE(l->pos(), place);
    QVERIFY(l->width() >= size.width());
    QVERIFY(l->height() >= size.height());
    // The design width may be too small for the font in use, so the caption is also measured in
    // the label's own font.
    QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(caption));
  }

  void controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("fServer") << "fServer" << QRect(80, 8, 121, 21);
    QTest::newRow("fDataBase") << "fDataBase" << QRect(80, 32, 121, 21);
    QTest::newRow("fUser") << "fUser" << QRect(80, 56, 121, 21);
    QTest::newRow("fPassword") << "fPassword" << QRect(80, 80, 121, 21);
    QTest::newRow("fTable") << "fTable" << QRect(280, 8, 121, 21);
    QTest::newRow("fMemoField") << "fMemoField" << QRect(280, 32, 121, 21);
    QTest::newRow("fReturnField") << "fReturnField" << QRect(280, 56, 121, 21);
    QTest::newRow("fOrderBy") << "fOrderBy" << QRect(280, 80, 121, 21);
    QTest::newRow("fPogoj1") << "fPogoj1" << QRect(424, 64, 217, 21);
    QTest::newRow("fPogoj2") << "fPogoj2" << QRect(424, 104, 217, 21);
    QTest::newRow("fTrim") << "fTrim" << QRect(280, 112, 121, 17);
    QTest::newRow("bIsci") << "bIsci" << QRect(424, 16, 75, 25);
  }
  // Controls keep their places and sizes on the panel whatever the window's size.
  void controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // Looked up as a plain QWidget, since the rows mix line edits, a check box and a button.
    auto* widget = control(name);
    QCOMPARE(widget->parentWidget(), form_->Panel1);
    QCOMPARE(widget->geometry(), geometry);
    // Wider and shorter than the opening size, so a control that is stretched or anchored to the
    // right or bottom edge would move or grow here.
    form_->resize(1200, 500);
    QCOMPARE(widget->geometry(), geometry);
  }

  void panelOnTopAndPaneTakesTheRest_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as designed") << QSize(870, 809);
    QTest::newRow("wider and shorter") << QSize(1200, 300);
    QTest::newRow("narrower and taller") << QSize(500, 1000);
  }
  void panelOnTopAndPaneTakesTheRest() {
    QFETCH(QSize, size);
    form_->resize(size);
    // The panel keeps a height of 137 and follows only the width. The pane starts right below it
    // and takes what is left: at 1200 by 300 it is 1200 by 163, and at 500 by 1000 it is 500 by
    // 863.
    QCOMPARE(form_->Panel1->geometry(), QRect(0, 0, size.width(), 137));
    QCOMPARE(form_->fResult->geometry(), QRect(0, 137, size.width(), size.height() - 137));
  }

  void focusStartsInThePaneAndTabWalksThePanel() {
    // Until the window is active, QApplication::focusWidget() can be null, and the key clicks
    // below would have no target.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), form_->fResult);
    // Focus starts in fResult, so the first Tab lands on fServer and the thirteenth comes back to
    // the pane. Ending with fResult proves that the chain closes and that no other widget takes a
    // stop in it.
    const QStringList expected = {"fServer",    "fDataBase",    "fUser",    "fPassword", "fTable",
                                  "fMemoField", "fReturnField", "fOrderBy", "fPogoj1",   "fPogoj2",
                                  "fTrim",      "bIsci",        "fResult"};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      // The focus widget is read anew for each key, so every Tab goes to the control that the
      // previous one reached.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
    // Tab left the pane instead of typing into it.
    QVERIFY(form_->fResult->toPlainText().isEmpty());
  }

  void passwordShowsAStarPerCharacter() {
    QTest::keyClicks(form_->fPassword, QStringLiteral("geslo"));
    QCOMPARE(form_->fPassword->text(), QStringLiteral("geslo"));
    // text() still returns what was typed; only the displayed form is masked, with five stars for
    // the five letters.
    QCOMPARE(form_->fPassword->displayText(), QStringLiteral("*****"));
  }

  void boxesHaveNoLengthLimit() {
    // QLineEdit cuts texts at 32767 characters unless its maximum length is raised, so 100000
    // would come back shorter if the form left that default in place.
    const QString longText(100000, QLatin1Char('x'));
    form_->fReturnField->setText(longText);
    QCOMPARE(form_->fReturnField->text().size(), longText.size());
    form_->fResult->setPlainText(longText);
    QCOMPARE(form_->fResult->toPlainText().size(), longText.size());
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
