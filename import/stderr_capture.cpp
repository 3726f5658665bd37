/*
 * Points stdio's stderr at an unbuffered stream whose writes land in append(), which keeps the
 * beginning for take() and builds lines for copyLine(). The two byte counters carry the state:
 * written_ runs ahead of taken_ while something is unread. Captures that overlap must end in
 * reverse order, as each puts back the stream it found.
 */
#include "import/stderr_capture.h"

#include "import/import_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nadbavka::import {

StderrCapture::StderrCapture(int copyTo) : copyTo_(copyTo)
{
    cookie_io_functions_t functions{};
    functions.write = &StderrCapture::append;
    capture_ = fopencookie(this, "w", functions);
    if (!capture_)
        throw ImportError(std::string("cannot set up the capture of the library's messages: ") + std::strerror(errno));
    // Unbuffered, so that grew() knows of a message as soon as it is printed.
    std::setvbuf(capture_, nullptr, _IONBF, 0);
    std::fflush(stderr);
    // glibc's stderr is a plain variable, there to be set (its manual says so).
    saved_ = stderr;
    stderr = capture_;
}

StderrCapture::~StderrCapture()
{
    // Put back before the close, or stderr would name a closed stream.
    stderr = saved_;
    std::fclose(capture_);
}

ssize_t StderrCapture::append(void* self, const char* bytes, std::size_t size)
{
    auto& capture = *static_cast<StderrCapture*>(self);
    // Only what came since the last take() is kept, and of it the beginning.
    if (capture.taken_ == capture.written_)
        capture.text_.clear();
    // With 1000 bytes held and 100 coming, 24 are kept, yet written_ grows by 100, which is how
    // take() notices the cut.
    capture.text_.append(bytes, std::min(size, kept - std::min(kept, capture.text_.size())));
    capture.written_ += size;
    if (capture.copyTo_ >= 0)
        for (std::size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\n')
                capture.copyLine();
            else if (capture.line_.size() < longestCopiedLine)
                capture.line_.push_back(bytes[i]);
        }
    // Claims every byte, dropped ones too: a smaller count would put the stream in error.
    return static_cast<ssize_t>(size);
}

void StderrCapture::copyLine()
{
    const std::string line = std::move(line_);
    line_.clear();
    // Lines are compared after their cut to longestCopiedLine, so two that differ only beyond it
    // count as one.
    if (copiedSoFar_.size() >= copiedLines
        || std::find(copiedSoFar_.begin(), copiedSoFar_.end(), line) != copiedSoFar_.end())
        return;
    copiedSoFar_.push_back(line);
    const std::string text = line + '\n';
    if (::write(copyTo_, text.data(), text.size()) < 0)
        copyTo_ = -1;
}

std::string StderrCapture::take()
{
    std::string text = taken_ == written_ ? std::string() : text_;
    // Worked out before taken_ catches up: 1500 bytes written against 1024 held means a cut.
    const bool cut = written_ - taken_ > text_.size();
    taken_ = written_;
    text_.clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (cut)
        text += "...";
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "; ");
    return text;
}

} // namespace nadbavka::import
