#pragma once
// Every parameter of a multi-parameter write is in one open edit until the
// last write: a host records the whole write as one gesture, one undo step.

#include "DeclarativeUI/IParameterController.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::Blocks
{

class EditGroup
{
public:
    EditGroup() = default;
    ~EditGroup()
    {
        for (auto* controller : mOpen)
            controller->EndEdit();
    }
    EditGroup(const EditGroup&) = delete;
    EditGroup& operator=(const EditGroup&) = delete;

    void Begin(DeclarativeUI::IParameterController* controller)
    {
        if (controller && controller->BeginEdit())
            mOpen.push_back(controller);
    }

private:
    std::vector<DeclarativeUI::IParameterController*> mOpen;
};

}  // namespace Quarvin::JuceQuarvinLib::Blocks
