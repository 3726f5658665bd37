#pragma once

#include "report/page_ops.h"
#include "report/params.h"
#include "report/project.h"

#include <QDate>

#include <functional>

namespace report {

class CustomConnection;

struct BuildLimits {
    static constexpr int maxPages = 10000;
    static constexpr qsizetype maxOps = 2'000'000;
};

struct BuildInput {
    const Project& project;
    const Report& report;
    const Params& params;
    std::function<CustomConnection*(const QString& name)> findConnection;
    std::function<void(int pageNumber)> onPageStarted;
    QDate today = QDate::currentDate();
};

// Lays the report's bands out onto pages, walking the detail band's data
// connection row by row. Throws ReportError.
PageList buildPages(const BuildInput& input);

} // namespace report
