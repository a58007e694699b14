#include "text/text_writer.h"

namespace zev {

TextWriter::TextWriter() { buffer_.AllocateOrFail(kBufferSize); }

TextWriter::~TextWriter() = default;

void TextWriter::OpenForCreate(std::string_view name) {
  file_.OpenForCreate(name);
  used_ = 0;
  lead_in_ = 0;
}

void TextWriter::BindStandardOutput(std::string_view name) {
  file_.BindStandardOutput(name);
  used_ = 0;
  lead_in_ = 0;
}

void TextWriter::Drain() {
  lead_in_ = 0;
  if (used_ == 0) return;
  size_t n = used_;
  used_ = 0;
  file_.Write(std::string_view(buffer_.get(), n));
}

void TextWriter::Close() {
  if (!file_.IsOpen()) return;
  if (used_ == lead_in_) used_ = 0;
  Drain();
  file_.Close();
}

}  // namespace zev
