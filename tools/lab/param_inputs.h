#pragma once

#include "motion.h"

#include <string>
#include <vector>

// What the panel's movement-parameter inputs hold from one drawn frame to the next: the text
// in each field and a refusal of what was typed there, shown beside that field alone.
class ParamInputs {
  public:
    struct Field {
        std::string text;     // as typed, or the parameter's value while nothing is typed
        std::string refusal;  // why the text last entered was refused; empty when it was not
        std::string refused;  // the parameter's value when it was refused
        bool typing = false;  // whether the field has the keyboard
    };

    std::vector<Field> fields;  // one per kMotionParams entry, in its order

    ParamInputs();
    // Takes the text entered in the field of kMotionParams[index], checked as a script's set
    // line is checked. A good value changes `motion` and clears the field's refusal; a bad one
    // leaves `motion` as it is and is refused beside the field, its text quoted. Whether it
    // was good.
    bool enter(int index, MotionParams& motion);
    // Before the fields are drawn: each one not being typed in shows its parameter's value in
    // `motion`, unless a refusal stands there, which stays until the parameter's value changes.
    void show(const MotionParams& motion);
};
