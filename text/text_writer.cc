/*
 * Buffering behind the inline writes: MakeRoom first swaps the small start buffer for the
 * full-size one, keeping its bytes, and drains to the file only when that is still too tight.
 */
#include "text/text_writer.h"

#include <cstring>

namespace zev {

TextWriter::TextWriter() {
  buffer_.AllocateOrFail(kStartSize);
  capacity_ = kStartSize;
}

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
  // Cleared before the write, so that if it throws, a later Drain cannot send the same bytes
  // twice.
  used_ = 0;
  file_.Write(std::string_view(buffer_.get(), n));
}

void TextWriter::MakeRoom(size_t n) {
  if (capacity_ < kBufferSize) {
    IoBuffer full;
    full.AllocateOrFail(kBufferSize);
    if (used_ != 0) std::memcpy(full.get(), buffer_.get(), used_);
    buffer_ = std::move(full);
    capacity_ = kBufferSize;
    if (n <= kBufferSize - used_) return;
  }
  Drain();
}

void TextWriter::Close() {
  if (!file_.IsOpen()) return;
  if (used_ == lead_in_) used_ = 0;
  Drain();
  file_.Close();
}

}  // namespace zev
