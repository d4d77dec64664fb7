#pragma once
// The files of a finished run of the reading-accuracy suite that the tools
// here read: its plan (one row of settings per job) and its samples.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The fields of a tab-separated line.
inline std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> f;
    std::stringstream in(s);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    return f;
}

// plan.tsv by job: JOB CLIENT SMOOTH HINT THEME FORE BACK BAND UNDERLINE GROUP ...
inline std::map<std::string, std::vector<std::string>> LoadPlan(const std::string& strRun) {
    std::map<std::string, std::vector<std::string>> plan;
    std::ifstream planIn(strRun + "/plan.tsv");
    for (std::string s; std::getline(planIn, s);) {
        if (s.empty() || s[0] == '#') continue;
        std::vector<std::string> f = Split(s);
        if (f.size() >= 14) plan[f[0]] = f;
    }
    return plan;
}
