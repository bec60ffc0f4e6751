// The goal language's parser: a goal's words, its conditions and their objects bound.
#include "common/goal.h"

#include "common/goal_detail.h"
#include "common/message.h"
#include "constants.h"
#include "level.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

using namespace goal_detail;

namespace goal_detail {

int findField(std::string_view name) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (name == kFields[i].name) {
            return i;
        }
    }
    return -1;
}

}  // namespace goal_detail

namespace {

// A goal's number is at most this long: longer ones say nothing a double can hold.
constexpr std::size_t kMaxNumberCharacters = 64;

struct OpName {
    const char* text;
    GoalOp op;
};
constexpr OpName kOps[] = {
    {"==", GoalOp::kEqual},        {"!=", GoalOp::kNotEqual}, {"<=", GoalOp::kLessEqual},
    {">=", GoalOp::kGreaterEqual}, {"<", GoalOp::kLess},      {">", GoalOp::kGreater},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isOpChar(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
}

// Splits the text into words: runs of operator characters stand apart from what they touch.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
        if (isBlank(text[at])) {
            ++at;
            continue;
        }
        const bool op = isOpChar(text[at]);
        std::size_t end = at;
        while (end < text.size() && !isBlank(text[end]) && isOpChar(text[end]) == op) {
            ++end;
        }
        result.push_back(text.substr(at, end - at));
        at = end;
    }
    return result;
}

// A goal's number is decimal: strtod also reads hexadecimal, inf and nan.
bool decimalCharacters(std::string_view word) {
    return word.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
}

bool readNumber(std::string_view word, double& number) {
    if (word.empty() || word.size() > kMaxNumberCharacters || !decimalCharacters(word)) {
        return false;
    }
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    number = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(number);
}

bool readWhole(std::string_view word, long long minimum, long long maximum, int& value) {
    long long whole = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const std::from_chars_result read = std::from_chars(first, last, whole);
    if (first == last || read.ec != std::errc() || read.ptr != last || whole < minimum ||
        whole > maximum) {
        return false;
    }
    value = static_cast<int>(whole);
    return true;
}

bool bindObject(GoalCondition& condition, const std::vector<SDL_Rect>& objects,
                std::string& error) {
    if (condition.kind == GoalCondition::Kind::kCompare || !kindOf(condition.kind).namesObject) {
        return true;
    }
    const std::size_t number = static_cast<std::size_t>(condition.object);
    if (number > objects.size()) {
        error = std::string(kindOf(condition.kind).word) + " needs an object number from 1 to " +
                std::to_string(objects.size()) + ", not '" + std::to_string(number) + "'";
        return false;
    }
    condition.box = objects[number - 1];
    return true;
}

// "a field, touch, stand or inside", for the message on an unknown condition.
std::string conditionWords() {
    std::string text = "a field";
    for (std::size_t i = 0; i < std::size(kConditionKinds); ++i) {
        text += i + 1 < std::size(kConditionKinds) ? ", " : " or ";
        text += kConditionKinds[i].word;
    }
    return text;
}

class GoalParser {
  public:
    // Without objects, touch and stand take any number from 1 and are bound later.
    GoalParser(std::string_view text, const std::vector<SDL_Rect>* objects, std::string& error)
        : list(words(text)), objects(objects), error(error) {}

    bool parse(Goal& goal) {
        if (list.empty()) {
            error = "the goal is empty";
            return false;
        }
        while (true) {
            GoalCondition condition{};
            if (!parseCondition(condition)) {
                return false;
            }
            goal.conditions.push_back(condition);
            if (at == list.size()) {
                return true;
            }
            if (list[at] != "and") {
                error = "expected 'and' between conditions, not " + quoted(list[at]);
                return false;
            }
            ++at;
            if (at == list.size()) {
                error = "a condition must follow 'and'";
                return false;
            }
        }
    }

  private:
    std::vector<std::string_view> list;
    std::size_t at = 0;
    const std::vector<SDL_Rect>* objects;
    std::string& error;

    static std::string quoted(std::string_view word) { return inQuotes(word, kFieldEchoLimit); }

    // The next word, or null at the end, with the error saying what was missing.
    const std::string_view* next(const std::string& what) {
        if (at == list.size()) {
            error = what + " is missing at the end";
            return nullptr;
        }
        return &list[at++];
    }

    bool parseObject(GoalCondition& condition, const char* name) {
        const std::string_view* word = next(std::string(name) + "'s object number");
        if (word == nullptr) {
            return false;
        }
        if (!readWhole(*word, 1, INT32_MAX, condition.object)) {
            error = std::string(name) + " needs an object number from 1" +
                    (objects == nullptr ? "" : " to " + std::to_string(objects->size())) +
                    ", not " + quoted(*word);
            return false;
        }
        return objects == nullptr || bindObject(condition, *objects, error);
    }

    bool parseRectangle(GoalCondition& condition, const char* name) {
        static const char* const names[] = {"X", "Y", "W", "H"};
        int values[4];
        for (int i = 0; i < 4; ++i) {
            const std::string_view* word = next(std::string(name) + "'s " + names[i]);
            if (word == nullptr) {
                return false;
            }
            const long long minimum = i < 2 ? INT32_MIN : 1;
            if (!readWhole(*word, minimum, INT32_MAX, values[i])) {
                error = std::string(name) + "'s " + names[i] + " must be a whole number" +
                        (i < 2 ? "" : " of at least 1") + ", not " + quoted(*word);
                return false;
            }
        }
        condition.box = SDL_Rect{values[0], values[1], values[2], values[3]};
        return true;
    }

    bool parseCondition(GoalCondition& condition) {
        const std::string_view word = list[at++];
        for (const ConditionKind& kind : kConditionKinds) {
            if (word == kind.word) {
                condition.kind = kind.kind;
                return kind.namesObject ? parseObject(condition, kind.word)
                                        : parseRectangle(condition, kind.word);
            }
        }
        condition.kind = GoalCondition::Kind::kCompare;
        condition.field = findField(word);
        if (condition.field < 0) {
            error = word == "keys"
                        ? std::string("keys is not a number: compare another field")
                        : "unknown condition " + quoted(word) + " (" + conditionWords() + ")";
            return false;
        }
        const std::string_view* op = next("the comparison after " + quoted(word));
        if (op == nullptr) {
            return false;
        }
        bool known = false;
        for (const OpName& name : kOps) {
            if (*op == name.text) {
                condition.op = name.op;
                known = true;
            }
        }
        if (!known) {
            error =
                "expected one of == != < <= > >= after " + quoted(word) + ", not " + quoted(*op);
            return false;
        }
        const std::string_view* number = next("the number after " + quoted(word));
        if (number == nullptr) {
            return false;
        }
        if (number->size() > kMaxNumberCharacters && decimalCharacters(*number)) {
            error = quoted(word) + " must be compared with a number of at most " +
                    std::to_string(kMaxNumberCharacters) + " characters, not one of " +
                    std::to_string(number->size()) + " (" + quoted(*number) + ")";
            return false;
        }
        if (!readNumber(*number, condition.number)) {
            error =
                quoted(word) + " must be compared with a decimal number, not " + quoted(*number);
            return false;
        }
        if (condition.field == kVelXField || condition.field == kVelYField) {
            const float nearest = static_cast<float>(condition.number);
            if (!std::isfinite(nearest)) {
                error = quoted(*number) + " is beyond every float " + quoted(word) + " can hold";
                return false;
            }
            condition.number = nearest;
        }
        return true;
    }
};

}  // namespace

namespace {

bool parseWith(std::string_view text, const std::vector<SDL_Rect>* objects, Goal& goal,
               std::string& error) {
    Goal parsed;
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    parsed.text = std::string(text);
    GoalParser parser(text, objects, error);
    if (!parser.parse(parsed)) {
        return false;
    }
    goal = std::move(parsed);
    return true;
}

}  // namespace

bool parseGoal(std::string_view text, const std::vector<SDL_Rect>& objects, Goal& goal,
               std::string& error) {
    return parseWith(text, &objects, goal, error);
}

bool parseGoal(std::string_view text, Goal& goal, std::string& error) {
    return parseWith(text, nullptr, goal, error);
}

bool bindGoal(Goal& goal, const std::vector<SDL_Rect>& objects, std::string& error) {
    for (GoalCondition& condition : goal.conditions) {
        if (!bindObject(condition, objects, error)) {
            return false;
        }
    }
    return true;
}

bool bindChecks(std::vector<CheckLine>& checks, const std::vector<SDL_Rect>& objects,
                ScriptError& error) {
    for (CheckLine& check : checks) {
        std::string reason;
        if (!bindGoal(check.goal, objects, reason)) {
            error = ScriptError{check.line, "check: " + reason};
            return false;
        }
    }
    return true;
}
