#pragma once
// Cable sockets that count their connections: an input takes one cable, an
// output up to "stack-max" stacked on it. When shown they paint a ring in
// their middle instead of their background, thicker and lighter when
// highlighted.

#include "UIEffects/Cables/CableInput.h"
#include "UIEffects/Cables/CableOutput.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

class IStackableCableIO
{
public:
    virtual ~IStackableCableIO() = default;
    // The index of the new connection; callers ask CanConnect first.
    virtual int Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool CanConnect() const = 0;
    virtual int GetNbConnections() const = 0;

    bool shown = false;
    bool highlighted = false;

protected:
    // The ring: hue 0 for inputs, 0.36 for outputs.
    void PaintRing(juce::Graphics& g, int width, int height, float hue) const;
};

class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    // Needs two bound parameters: the connection's and a second one.
    static StackableCableInput* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    explicit StackableCableInput(const std::string& name) : CableInput(name) {}

    int Connect() override
    {
        mFree = false;
        return 0;
    }
    void Disconnect() override { mFree = true; }
    bool CanConnect() const override { return mFree; }
    int GetNbConnections() const override { return mFree ? 0 : 1; }
    void PaintSmartComponent(juce::Graphics& g) override;

    uint32_t secondParameterId = 0xFFFFFFFFu;

private:
    bool mFree = true;
};

class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    static StackableCableOutput* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    StackableCableOutput(const std::string& name, std::string target, int stackMax)
        : CableOutput(name, std::move(target)), mStackMax(stackMax)
    {
    }

    int Connect() override { return mCount++; }
    void Disconnect() override { --mCount; }
    bool CanConnect() const override { return mCount < mStackMax; }
    int GetNbConnections() const override { return mCount; }
    void PaintSmartComponent(juce::Graphics& g) override;

private:
    int mCount = 0;
    int mStackMax = 1;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
