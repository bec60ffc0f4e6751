#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Compares a run's trace, row by row as the run makes it, with a trace stored in a CSV file of
// the replay's format. The stored trace is read as the rows come, so a long one needs no more
// memory than a short one.
class TraceComparison {
  public:
    enum class Outcome { kSame, kDifferent, kNotATrace, kUnreadable, kInterrupted };

    TraceComparison();
    ~TraceComparison();
    TraceComparison(const TraceComparison&) = delete;
    TraceComparison& operator=(const TraceComparison&) = delete;

    // Opens the stored trace and checks its header.
    Outcome open(const std::string& path);
    // Compares the run's next row (its text, with or without the line end).
    Outcome compare(std::string_view row);
    // After the run's last row: the stored trace must end there as well.
    Outcome finish();
    // What differs, or why the stored trace is not a trace, in one line.
    const std::string& message() const;

  private:
    std::FILE* file;
    std::string path;
    std::string text;
    std::string why;
    std::int64_t matched;
    std::int64_t line;
    bool interrupted;  // the last read gave up on a stop request

    // Reads the next stored line into `text`, at most one byte more than the bound allows;
    // false at the end, with why set on a read error.
    bool nextLine(bool& readError);
    // What is wrong with the line's length or its CR LF end, or empty.
    std::string lineEndProblem() const;
    // A stored line where the row of `frame` comes: kSame when it is that row in full.
    Outcome storedRow(std::int64_t frame);
    Outcome unread() const;
    Outcome notATrace(const std::string& reason);
};

// The first column in which two rows differ, or -1 when they are equal. Rows are compared by
// their text field by field, since %.9g gives one text for each float.
int firstDifferentColumn(std::string_view expected, std::string_view actual);

// Whether a row has the replay's twelve fields, each in the form the replay writes it; the
// frame field must be `frame`. `reason` says what is wrong.
bool isTraceRow(std::string_view row, std::int64_t frame, std::string& reason);
