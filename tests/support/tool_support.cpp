/*
 * Thin helpers over the tools' library. The explicit string_view selects the text overload, and
 * the file is committed only if opening and writing both succeeded.
 */
#include "tool_support.h"

#include "common/output_file.h"

#include <iterator>

bool parseScript(std::istream& in, std::vector<KeyRun>& runs, ScriptError& error) {
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return parseScript(std::string_view(text), runs, error);
}

bool writeWholeFile(const std::string& path, const void* data, std::size_t size) {
    OutputFile file;
    return file.open(path) && file.write(data, size) && file.commit();
}
