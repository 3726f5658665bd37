#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share.
namespace fuzzsupport {

// A QGuiApplication on the offscreen platform, made once, for targets that
// lay out or paint text.
void ensureGuiApplication();

QByteArray bytes(const std::uint8_t* data, std::size_t size);

// A broken promise of the code under test: reported, then abort(), which
// the fuzzer records as a crash with its input.
[[noreturn]] void fail(const char* what);

} // namespace fuzzsupport
