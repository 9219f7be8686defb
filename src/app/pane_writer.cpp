#include "app/pane_writer.h"

#include <QPlainTextEdit>
#include <QString>

namespace isci {

PaneWriter::~PaneWriter() {
  const QString text = QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size()));
  if (cleared_)
    pane_.setPlainText(text);
  else if (anyLine_)
    pane_.appendPlainText(text);
}

void PaneWriter::clear() {
  pending_.clear();
  anyLine_ = false;
  cleared_ = true;
}

void PaneWriter::appendLine(std::string_view line) {
  if (anyLine_) pending_.push_back('\n');
  pending_.append(line);
  anyLine_ = true;
}

}  // namespace isci
