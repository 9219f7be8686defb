#include "app/FMain.h"

#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>

#include "app/background_search.h"
#include "app/error_display.h"
#include "app/form_request_source.h"
#include "app/pane_layout.h"
#include "search/cancel_loop.h"
#include "search/search_run.h"
#include "search/start_up.h"

namespace {

// The design's sizes are pixels at this density; other densities scale them with the font.
constexpr double kDesignDpi = 96.0;

// How often a closing window looks whether the search and the cancel calls have ended.
constexpr int kClosingCheckMilliseconds = 50;

QFont designFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

// Sets a box's text and shows it from its first character, as a box shows a text set by code.
void setBoxText(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
}

}  // namespace

TForm1::TForm1(isci::ErrorDisplay& errors, QWidget* parent) : QWidget(parent) {
  const isci::SearchRequest startUp = isci::startUpRequest();
  scale_ = logicalDpiY() / kDesignDpi;
  setWindowTitle(QString::fromUtf8("Išči po SQL-u"));
  setFont(designFont());
  move(192, 107);
  resize(scaled(870), scaled(809));

  // Created first, so that the pane heads the focus chain and the window opens with it focused.
  fResult = new QPlainTextEdit(this);
  fResult->setObjectName(QStringLiteral("fResult"));
  fResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fResult->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  fResult->setTabChangesFocus(true);
  // A found line of megabytes would otherwise hold the window up for minutes as Qt wraps it.
  isci::usePaneLayout(*fResult);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setFixedHeight(scaled(137));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(fResult);

  Label1 = label("Label1", 16, 16, 34, 13, "Server:");
  Label2 = label("Label2", 16, 40, 49, 13, "Database:");
  Label3 = label("Label3", 48, 64, 25, 13, "User:");
  Label4 = label("Label4", 16, 88, 49, 13, "Password:");
  Label5 = label("Label5", 216, 16, 30, 13, "Table:");
  Label6 = label("Label6", 216, 40, 54, 13, "MemoField:");
  Label7 = label("Label7", 216, 64, 25, 13, "Vrne:");
  Label11 = label("Label11", 216, 88, 29, 13, "Order:");
  Label8 = label("Label8", 424, 48, 39, 13, "Pogoj 1:");
  Label9 = label("Label9", 424, 88, 39, 13, "Pogoj 2:");
  Label10 = label("Label10", 8, 116, 42, 13, "Rezultat:");

  fServer = edit("fServer", 80, 8, 121, 21, startUp.server);
  fDataBase = edit("fDataBase", 80, 32, 121, 21, startUp.database);
  fUser = edit("fUser", 80, 56, 121, 21, "");
  fPassword = edit("fPassword", 80, 80, 121, 21, "");
  fPassword->setEchoMode(QLineEdit::Password);
  fPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
  fTable = edit("fTable", 280, 8, 121, 21, "fTable");
  fMemoField = edit("fMemoField", 280, 32, 121, 21, "fMemoField");
  fReturnField = edit("fReturnField", 280, 56, 121, 21, "fReturnField");
  fOrderBy = edit("fOrderBy", 280, 80, 121, 21, "");
  fPogoj1 = edit("fPogoj1", 424, 64, 217, 21, startUp.condition1);
  fPogoj2 = edit("fPogoj2", 424, 104, 217, 21, "");

  fTrim = new QCheckBox(QStringLiteral("Trim line"), Panel1);
  fTrim->setObjectName(QStringLiteral("fTrim"));
  fTrim->setGeometry(scaled(280), scaled(112), scaled(121), scaled(17));
  fTrim->setChecked(true);

  bIsci = new QPushButton(QString::fromUtf8("Išči"), Panel1);
  bIsci->setObjectName(QStringLiteral("bIsci"));
  bIsci->setGeometry(scaled(424), scaled(16), scaled(75), scaled(25));
  bIsci->setAutoDefault(false);
  bIsci->setDefault(false);

  QWidget* order[] = {fResult,      fServer,  fDataBase, fUser,   fPassword, fTable, fMemoField,
                      fReturnField, fOrderBy, fPogoj1,   fPogoj2, fTrim,     bIsci};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  fResult->setFocus();

  connect(bIsci, &QPushButton::clicked, this,
          [this, &errors] { errors.run(searchDatabase_, [this] { bIsciClick(); }); });

  FormCreate();
}

void TForm1::FormCreate() {
  const isci::SearchRequest startUp = isci::startUpRequest();
  const auto text = [](const std::string& value) { return QString::fromUtf8(value); };
  setBoxText(fServer, text(startUp.server));
  setBoxText(fDataBase, text(startUp.database));
  setBoxText(fTable, text(startUp.table));
  setBoxText(fMemoField, text(startUp.memoField));
  setBoxText(fReturnField, text(startUp.returnField));
  setBoxText(fOrderBy, text(startUp.orderBy));
}

TForm1::~TForm1() = default;

void TForm1::bIsciClick() {
  // Presses that no input filter sees (an accessibility action, a timer, a call from code)
  // reach here too; a second search would share the first one's statement.
  if (running_ || cancels_) return;
  isci::FormRequestSource source(*this);
  isci::BackgroundSearch search(searchDatabase_, source, *fResult);
  running_ = &search;
  std::optional<isci::SearchSummary> ended;
  std::exception_ptr failure;
  try {
    ended = search.run();
  } catch (...) {
    failure = std::current_exception();
  }
  running_ = nullptr;
  // Left at the close's deadline: the search's thread is still inside the driver, on the
  // handles that this window would free on its way out.
  if (!ended && !failure) endWithoutWaiting();
  // A search stopped because the window is closing has nobody left to tell.
  if (failure && !cancels_) std::rethrow_exception(failure);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!running_ && !cancels_) return QWidget::closeEvent(event);
  event->ignore();
  if (cancels_) return;
  cancels_ = std::make_unique<isci::CancelLoop>([this] { searchDatabase_.stop(); });
  closingFor_.start();
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, &TForm1::closeOnceStopped);
  watch->start(kClosingCheckMilliseconds);
}

void TForm1::closeOnceStopped() {
  if (!running_) {
    cancels_->end();
    if (cancels_->ended()) {
      cancels_.reset();
      sender()->deleteLater();
      close();
      return;
    }
  }
  if (!closingFor_.hasExpired(std::chrono::milliseconds(isci::kStopGrace).count())) return;
  hide();
  // The search's own frame unwinds first, and ends the program once it has.
  if (running_)
    running_->leave();
  else
    endWithoutWaiting();
}

void TForm1::endWithoutWaiting() {
  hide();
  // Nothing of the window's is kept anywhere; what a driver holds goes with the process, and
  // the server ends the session once the link closes.
  std::fflush(nullptr);
  _exit(0);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (framed_ || !windowHandle()) return;
  framed_ = true;
  // The design sizes the window with its frame, which is known once the window exists.
  const QMargins frame = windowHandle()->frameMargins();
  resize(scaled(870) - frame.left() - frame.right(), scaled(809) - frame.top() - frame.bottom());
}

int TForm1::scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

QLabel* TForm1::label(const char* name, int left, int top, int width, int height,
                      const char* caption) {
  auto* l = new QLabel(QString::fromUtf8(caption), Panel1);
  l->setObjectName(QLatin1String(name));
  // Labels size themselves to their caption, so a wider stand-in font never cuts one off.
  const QFontMetrics metrics(font());
  l->setGeometry(scaled(left), scaled(top),
                 std::max(scaled(width), metrics.horizontalAdvance(l->text())),
                 std::max(scaled(height), metrics.height()));
  return l;
}

QLineEdit* TForm1::edit(const char* name, int left, int top, int width, int height,
                        std::string_view text) {
  auto* e = new QLineEdit(Panel1);
  e->setObjectName(QLatin1String(name));
  e->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
  e->setMaxLength(std::numeric_limits<int>::max());  // before the text: it moves the cursor
  setBoxText(e, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return e;
}
