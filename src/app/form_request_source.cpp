/*
 * Copies the window's boxes into a search request and puts the two terms back, converting between
 * Qt's UTF-16 text and UTF-8 bytes each way.
 */
#include "app/form_request_source.h"

#include <QCheckBox>
#include <QLineEdit>
#include <string>

#include "app/FMain.h"

namespace isci {

namespace {

std::string bytes(const QLineEdit* box) { return box->text().toUtf8().toStdString(); }

QString text(std::string_view bytes) {
  // The size goes along because a view need not end in a null byte.
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// Reads the boxes afresh at each call and takes their text as it stands, blanks included; an empty
// box gives an empty string.
SearchRequest FormRequestSource::request() const {
  SearchRequest r;
  r.server = bytes(form_.fServer);
  r.database = bytes(form_.fDataBase);
  r.user = bytes(form_.fUser);
  r.password = bytes(form_.fPassword);
  r.table = bytes(form_.fTable);
  r.memoField = bytes(form_.fMemoField);
  r.returnField = bytes(form_.fReturnField);
  r.orderBy = bytes(form_.fOrderBy);
  r.condition1 = bytes(form_.fPogoj1);
  r.condition2 = bytes(form_.fPogoj2);
  r.trimLine = form_.fTrim->isChecked();
  return r;
}

void FormRequestSource::writeTerms(std::string_view condition1, std::string_view condition2) {
  // Shown from the first character, as the boxes show any text set by code.
  form_.fPogoj1->setText(text(condition1));
  // setText leaves the cursor at the end, which would scroll a long term's start out of view.
  form_.fPogoj1->setCursorPosition(0);
  form_.fPogoj2->setText(text(condition2));
  form_.fPogoj2->setCursorPosition(0);
}

}  // namespace isci
