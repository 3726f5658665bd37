/*
 * Keeps a built report's pages alive for the painter that refers to them.
 */
#include "report/page_source.h"

namespace report {

PageListSource::PageListSource(std::shared_ptr<const PageList> pages) : pages_(std::move(pages)), painter_(*pages_) {}

} // namespace report
