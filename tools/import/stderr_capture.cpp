/*
 * Swaps stdio's stderr for a stream whose writes are appended to a string, and puts the old one
 * back on destruction. take() hands out what was added since its last call.
 */
#include "tools/import/stderr_capture.h"

#include "tools/import/import_error.h"

#include <cerrno>
#include <cstring>

namespace nadbavka::import {

StderrCapture::StderrCapture()
{
    cookie_io_functions_t functions{};
    functions.write = &StderrCapture::append;
    capture_ = fopencookie(this, "w", functions);
    if (!capture_)
        throw ImportError(std::string("cannot set up the capture of the library's messages: ") + std::strerror(errno));
    // Unbuffered, so that a message is in text_ as soon as it is written and take() needs no
    // flush.
    std::setvbuf(capture_, nullptr, _IONBF, 0);
    std::fflush(stderr);
    // glibc's stderr is a plain variable, there to be set (its manual says so).
    saved_ = stderr;
    stderr = capture_;
}

StderrCapture::~StderrCapture()
{
    // Put back before the close, so that stderr never names a closed stream.
    stderr = saved_;
    std::fclose(capture_);
}

ssize_t StderrCapture::append(void* self, const char* bytes, std::size_t size)
{
    static_cast<StderrCapture*>(self)->text_.append(bytes, size);
    return static_cast<ssize_t>(size);
}

std::string StderrCapture::take()
{
    std::string text = text_.substr(taken_);
    taken_ = text_.size();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // "a\nb\n" comes out as "a; b": the last line break was trimmed above, and the inner ones are
    // replaced here.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "; ");
    return text;
}

} // namespace nadbavka::import
