#pragma once

#include <string>
#include <vector>

// One step of real input for an editor, in the words that the hosts' "input" commands take on
// every platform. A step is one word:
//   move:X,Y  down:X,Y  up:X,Y  click:X,Y  rclick:X,Y  dblclick:X,Y  drag:X1,Y1,X2,Y2[,MOVES]
//   wheel:X,Y,NOTCHES  ctrl-wheel:X,Y,NOTCHES  shift-wheel:X,Y,NOTCHES
//   key:NAME  type:TEXT  paste:TEXT  wait:MS
//   wait-menu  read-menu  wait-dialog  read-dialog  wait-window:TITLE
// Points are in the editor window's pixels and may lie outside it. A wheel turns its notches
// one at a time, away from the user when NOTCHES is positive. Which steps a platform
// performs, and which key names it knows, its input driver says.
struct InputStep {
    std::string verb;
    std::vector<int> numbers;  // the points, notches, moves or milliseconds
    std::string text;          // the key name, the text or the title

    // False with the reason when a word is not a step.
    static bool Parse(const std::string& word, InputStep& step, std::string& error);
    static bool ParseAll(const std::vector<std::string>& words, std::vector<InputStep>& steps,
                         std::string& error);
};
