#include "trace_compare.h"

#include "csv.h"
#include "message.h"
#include "script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string_view withoutLineEnd(std::string_view row) {
    if (!row.empty() && row.back() == '\n') {
        row.remove_suffix(1);
    }
    return row;
}

std::vector<std::string_view> splitRow(std::string_view row) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= row.size(); ++i) {
        if (i == row.size() || row[i] == ',') {
            fields.push_back(row.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// An int as the replay writes it: no plus sign, no leading zeros, within the int's range.
bool isInteger(std::string_view field) {
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) {
        field.remove_prefix(1);
    }
    if (field.size() > 1 && field[0] == '0') {
        return false;
    }
    if (field.empty() || field.size() > 10) {
        return false;
    }
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const long long value = std::strtoll(std::string(field).c_str(), nullptr, 10);
    return value <= (negative ? 2147483648LL : 2147483647LL);
}

// A float as %.9g writes it: the text that formatting the value it reads as gives back.
bool isFloatText(std::string_view field) {
    if (field.empty() || field.size() >= kFloatTextCapacity) {
        return false;
    }
    const std::string text(field);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return false;
    }
    char written[kFloatTextCapacity];
    const char* stop = formatFloat(value, written);
    return std::string_view(written, static_cast<std::size_t>(stop - written)) == field;
}

}  // namespace

int firstDifferentColumn(std::string_view expected, std::string_view actual) {
    const std::vector<std::string_view> a = splitRow(withoutLineEnd(expected));
    const std::vector<std::string_view> b = splitRow(withoutLineEnd(actual));
    const std::size_t columns = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < columns; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<int>(columns);
}

bool isTraceRow(std::string_view row, std::int64_t frame, std::string& reason) {
    const std::vector<std::string_view> fields = splitRow(withoutLineEnd(row));
    if (static_cast<int>(fields.size()) != kCsvColumns) {
        reason = std::to_string(fields.size()) + " fields where the trace has " +
                 std::to_string(kCsvColumns);
        return false;
    }
    for (int column = 0; column < kCsvColumns; ++column) {
        const std::string_view field = fields[static_cast<std::size_t>(column)];
        bool good = false;
        unsigned keys = 0;
        switch (kCsvColumnTable[column].type) {
            case ColumnType::kFrame:
                if (field != std::to_string(frame)) {
                    reason = "frame " + inQuotes(field, kFieldEchoLimit) + " where frame " +
                             std::to_string(frame) + " comes (a full trace has every frame)";
                    return false;
                }
                good = true;
                break;
            case ColumnType::kKeys:
                good = keysFromNames(field, keys);
                break;
            case ColumnType::kInt:
                good = isInteger(field);
                break;
            case ColumnType::kFloat:
                good = isFloatText(field);
                break;
            case ColumnType::kFlag:
                good = field == "0" || field == "1";
                break;
        }
        if (!good) {
            reason = std::string(columnName(column)) + " " + inQuotes(field, kFieldEchoLimit) +
                     " is not a value the replay writes";
            return false;
        }
    }
    return true;
}

TraceComparison::TraceComparison() : file(nullptr), matched(0), line(0) {}

TraceComparison::~TraceComparison() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

TraceComparison::Outcome TraceComparison::notATrace(const std::string& reason) {
    why = inQuotes(path) + " is not a trace of platform-replay: line " + std::to_string(line) +
          ": " + reason;
    return Outcome::kNotATrace;
}

bool TraceComparison::nextLine(bool& readError) {
    readError = false;
    text.clear();
    int c = 0;
    while ((c = std::getc(file)) != EOF) {
        text += static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (std::ferror(file)) {
        readError = true;
        why = "cannot read " + inQuotes(path) + ": " + std::strerror(errno);
        return false;
    }
    if (text.empty()) {
        return false;
    }
    ++line;
    return true;
}

TraceComparison::Outcome TraceComparison::open(const std::string& tracePath) {
    path = tracePath;
    file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        why = "cannot open " + inQuotes(path) + ": " + std::strerror(errno);
        return Outcome::kUnreadable;
    }
    bool readError = false;
    if (!nextLine(readError)) {
        if (readError) {
            return Outcome::kUnreadable;
        }
        line = 1;
        return notATrace("the file is empty");
    }
    if (text != csvHeader()) {
        return notATrace("the header is not " + inQuotes(withoutLineEnd(csvHeader())));
    }
    return Outcome::kSame;
}

TraceComparison::Outcome TraceComparison::compare(std::string_view row) {
    const std::int64_t frame = matched + 1;
    bool readError = false;
    if (!nextLine(readError)) {
        if (readError) {
            return Outcome::kUnreadable;
        }
        why = "frame " + std::to_string(frame) + ": the stored trace ends after frame " +
              std::to_string(matched);
        return Outcome::kDifferent;
    }
    std::string reason;
    if (text.back() != '\n' || !isTraceRow(text, frame, reason)) {
        return notATrace(reason.empty() ? "the last line has no line end" : reason);
    }
    const int column = firstDifferentColumn(text, row);
    if (column >= 0) {
        const std::vector<std::string_view> expected = splitRow(withoutLineEnd(text));
        const std::vector<std::string_view> actual = splitRow(withoutLineEnd(row));
        why = "frame " + std::to_string(frame) + ", " + std::string(columnName(column)) +
              ": expected " + std::string(expected[static_cast<std::size_t>(column)]) +
              ", actual " + std::string(actual[static_cast<std::size_t>(column)]);
        return Outcome::kDifferent;
    }
    ++matched;
    return Outcome::kSame;
}

TraceComparison::Outcome TraceComparison::finish() {
    bool readError = false;
    if (nextLine(readError)) {
        why = "frame " + std::to_string(matched + 1) + ": the run ends after frame " +
              std::to_string(matched) + ", the stored trace goes on";
        return Outcome::kDifferent;
    }
    if (readError) {
        return Outcome::kUnreadable;
    }
    why = std::to_string(matched) + (matched == 1 ? " frame matches" : " frames match");
    return Outcome::kSame;
}

const std::string& TraceComparison::message() const {
    return why;
}
