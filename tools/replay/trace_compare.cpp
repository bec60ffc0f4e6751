#include "replay/trace_compare.h"

#include "common/csv.h"
#include "common/input_file.h"
#include "common/message.h"
#include "common/script.h"
#include "common/stop_signal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// An int as the replay writes it: no plus sign, no leading zeros, no -0, within the int's range.
bool isInteger(std::string_view field) {
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) {
        field.remove_prefix(1);
    }
    if ((field.size() > 1 || negative) && !field.empty() && field[0] == '0') {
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
        reason = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                 " where the trace has " + std::to_string(kCsvColumns) + ": " +
                 inQuotes(withoutLineEnd(row), kFieldEchoLimit);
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

TraceComparison::TraceComparison() : file(nullptr), matched(0), line(0), interrupted(false) {}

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
    // A line longer than the bound is read only that far: the caller refuses it.
    while (text.size() <= kMaxLineBytes + 1) {
        const int c = std::getc(file);
        if (c == EOF) {
            if (std::ferror(file) && errno == EINTR && !stopRequested()) {
                std::clearerr(file);
                continue;
            }
            break;
        }
        text += static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (std::ferror(file)) {
        readError = true;
        interrupted = errno == EINTR;
        why = interrupted ? "interrupted while reading " + inQuotes(path)
                          : "cannot read " + inQuotes(path) + ": " + std::strerror(errno);
        return false;
    }
    if (text.empty()) {
        return false;
    }
    ++line;
    return true;
}

std::string TraceComparison::lineEndProblem() const {
    std::string_view content = text;
    const bool lineEnd = !content.empty() && content.back() == '\n';
    if (lineEnd) {
        content.remove_suffix(1);
    }
    const bool crLf = lineEnd && !content.empty() && content.back() == '\r';
    if (content.size() - (crLf ? 1 : 0) > kMaxLineBytes) {
        return "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
    }
    if (crLf) {
        return "the line ends in CR LF, and the replay ends its lines in LF alone";
    }
    return std::string();
}

TraceComparison::Outcome TraceComparison::unread() const {
    return interrupted ? Outcome::kInterrupted : Outcome::kUnreadable;
}

TraceComparison::Outcome TraceComparison::open(const std::string& tracePath) {
    path = tracePath;
    const int fd = openInputFile(path);
    file = fd < 0 ? nullptr : fdopen(fd, "r");
    if (file == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        interrupted = errno == EINTR;
        why = interrupted ? "interrupted while opening " + inQuotes(path)
                          : "cannot open " + inQuotes(path) + ": " + std::strerror(errno);
        return unread();
    }
    bool readError = false;
    if (!nextLine(readError)) {
        if (readError) {
            return unread();
        }
        line = 1;
        return notATrace("the file is empty");
    }
    if (text.rfind(kByteOrderMark, 0) == 0) {
        return notATrace("the file starts with a byte-order mark, which the replay never writes");
    }
    const std::string_view header = withoutLineEnd(csvHeader());
    const std::string problem = lineEndProblem();
    if (!problem.empty()) {
        return notATrace(problem);
    }
    if (text == header) {
        return notATrace("the last line has no line end");
    }
    if (text != csvHeader()) {
        return notATrace("the header is not " + inQuotes(header));
    }
    return Outcome::kSame;
}

TraceComparison::Outcome TraceComparison::storedRow(std::int64_t frame) {
    const std::string problem = lineEndProblem();
    if (!problem.empty()) {
        return notATrace(problem);
    }
    if (text == "\n") {
        return notATrace("a blank line where frame " + std::to_string(frame) +
                         " or the end of the trace comes");
    }
    std::string reason;
    if (!isTraceRow(text, frame, reason)) {
        return notATrace(reason);
    }
    if (text.back() != '\n') {
        return notATrace("the last line has no line end");
    }
    return Outcome::kSame;
}

TraceComparison::Outcome TraceComparison::compare(std::string_view row) {
    const std::int64_t frame = matched + 1;
    bool readError = false;
    if (!nextLine(readError)) {
        if (readError) {
            return unread();
        }
        why = "frame " + std::to_string(frame) + ": the stored trace ends after frame " +
              std::to_string(matched);
        return Outcome::kDifferent;
    }
    const Outcome stored = storedRow(frame);
    if (stored != Outcome::kSame) {
        return stored;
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
        // Only a row of the next frame makes a longer trace; anything else is not a trace.
        const Outcome stored = storedRow(matched + 1);
        if (stored != Outcome::kSame) {
            return stored;
        }
        why = "frame " + std::to_string(matched + 1) + ": the run ends after frame " +
              std::to_string(matched) + ", the stored trace goes on";
        return Outcome::kDifferent;
    }
    if (readError) {
        return unread();
    }
    why = std::to_string(matched) + (matched == 1 ? " frame matches" : " frames match");
    return Outcome::kSame;
}

const std::string& TraceComparison::message() const {
    return why;
}
