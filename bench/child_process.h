#pragma once

#include <string>
#include <vector>

// One run of a program as a whole process: from its start to its end.
struct ChildRun {
    double seconds = 0;     // wall time
    long peakKilobytes = 0; // the most memory it held at once
    std::string output;     // what it wrote to its standard output
    int status = -1;
};

ChildRun runChild(const std::vector<std::string>& command);
