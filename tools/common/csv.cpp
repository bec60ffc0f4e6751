#include "common/csv.h"

#include "common/script.h"

#include <charconv>
#include <cstring>

namespace {

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

template <typename Integer>
char* putInteger(char* at, char* end, Integer value) {
    return std::to_chars(at, end, value).ptr;
}

}  // namespace

const std::string& csvHeader() {
    static const std::string header = [] {
        std::string text;
        for (const CsvColumn& column : kCsvColumnTable) {
            text += text.empty() ? "" : ",";
            text += column.name;
        }
        return text + "\n";
    }();
    return header;
}

std::size_t formatRow(const FrameRow& row, char* buffer) {
    char* const end = buffer + kCsvRowCapacity;
    char* at = buffer;
    for (const CsvColumn& column : kCsvColumnTable) {
        switch (column.type) {
            case ColumnType::kFrame:
                at = putInteger(at, end, row.frame);
                break;
            case ColumnType::kKeys:
                at = put(at, keyNamesView(row.keys));
                break;
            case ColumnType::kInt:
                at = putInteger(at, end, row.*column.integer);
                break;
            case ColumnType::kFloat:
                at = formatFloat(row.*column.real, at);
                break;
            case ColumnType::kFlag:
                *at++ = row.*column.flag ? '1' : '0';
                break;
        }
        *at++ = ',';
    }
    at[-1] = '\n';  // in place of the last comma
    *at = '\0';     // for callers that hand the row on as a C string
    return static_cast<std::size_t>(at - buffer);
}

std::string_view columnName(int column) {
    return kCsvColumnTable[column].name;
}
