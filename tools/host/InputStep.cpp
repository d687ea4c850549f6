/*
 * Turns words such as "click:10,20" or "key:Enter" into InputSteps by splitting at the first
 * colon, looking the verb up in a table of shapes, and checking the argument against that shape: a
 * count range of comma-separated decimal integers, or one non-empty text. ParseAll parses the
 * words in order and stops at the first that fails, leaving the steps parsed before it in the
 * output.
 */
#include "InputStep.h"

#include <cstdlib>
#include <sstream>

namespace {

constexpr int kText = -1;

struct StepShape {
    const char* verb;
    int fewestNumbers;
    int mostNumbers;  // kText: one word of text instead of numbers
};

// Each verb's allowed count of numbers; drag takes 4 or 5, and verbs with 0 and 0 must have no
// colon at all.
constexpr StepShape kShapes[] = {
    {"move", 2, 2},        {"down", 2, 2},        {"up", 2, 2},          {"click", 2, 2},
    {"rclick", 2, 2},      {"dblclick", 2, 2},    {"drag", 4, 5},        {"wheel", 3, 3},
    {"ctrl-wheel", 3, 3},  {"shift-wheel", 3, 3}, {"key", 1, kText},     {"type", 1, kText},
    {"paste", 1, kText},   {"wait", 1, 1},        {"wait-menu", 0, 0},   {"read-menu", 0, 0},
    {"wait-dialog", 0, 0}, {"read-dialog", 0, 0}, {"wait-window", 1, kText},
};

// An empty text yields no parts and so zero numbers and true; a part that is empty or not wholly
// decimal, as in "1,,2" or "1,x", fails.
bool NumbersOf(const std::string& text, std::vector<int>& numbers) {
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0') return false;
        numbers.push_back(int(value));
    }
    return true;
}

}  // namespace

bool InputStep::Parse(const std::string& word, InputStep& step, std::string& error) {
    const std::size_t colon = word.find(':');
    // Reset first, because NumbersOf appends and a reused step would keep numbers from before.
    step = InputStep{};
    step.verb = word.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : word.substr(colon + 1);
    for (const StepShape& shape : kShapes) {
        if (step.verb != shape.verb) continue;
        bool fits = false;
        if (shape.mostNumbers == kText) {
            // Text verbs take everything after the first colon, so "type:a:b" gives the text
            // "a:b".
            step.text = argument;
            fits = !argument.empty();
        } else {
            // A bad number gives -1, which fails every range; the colon test rejects "wait-menu:"
            // even though its empty argument gives zero numbers.
            const int count = NumbersOf(argument, step.numbers) ? int(step.numbers.size()) : -1;
            fits = count >= shape.fewestNumbers && count <= shape.mostNumbers &&
                   (shape.mostNumbers > 0 || colon == std::string::npos);
        }
        if (!fits) error = "input step not understood: " + word;
        return fits;
    }
    error = "unknown input step: " + word;
    return false;
}

bool InputStep::ParseAll(const std::vector<std::string>& words, std::vector<InputStep>& steps,
                         std::string& error) {
    steps.clear();
    for (const std::string& word : words) {
        InputStep step;
        if (!Parse(word, step, error)) return false;
        steps.push_back(step);
    }
    return true;
}
