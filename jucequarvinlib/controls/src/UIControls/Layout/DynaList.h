#pragma once
// A flex container holding a variable number of copies of one template
// child; every copy's components carry its index in front of their names and
// get the list's connections. Resized at run time through slots.

#include "UIControls/Layout/Flex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Controls
{

struct SDynaListConnection
{
    std::string src;
    std::string signal;
    std::string dest;
    std::string slot;
};

struct DynaListAttributes
{
    enum EDisplay : int
    {
        kVertical = 0,
        kGrid = 1,
    };
    int display = kVertical;
    int padding = 0;
    std::string templateName;
    uint64_t initialCount = 0;
    std::vector<SDynaListConnection> connections;
};

// One attribute given to a new copy: component name (empty: the copy),
// attribute name, value text.
struct SDynaListAssignment
{
    std::string component;
    std::string attribute;
    std::string value;
};

// Where grid copies go: x positions of each copy in rows that wrap when the
// next copy would pass the list's width.
struct SGridPlace
{
    int x = 0;
    int y = 0;
};
std::vector<SGridPlace> DynaListGridPlaces(int listWidth, int templateWidth, int padding,
                                           const std::vector<int>& heights, const std::vector<bool>& visible);
// The height of a vertical list: padding plus each visible copy with its padding.
int DynaListVerticalHeight(int padding, const std::vector<int>& heights, const std::vector<bool>& visible);

class DynaList : public Flex, public DynaListAttributes
{
public:
    static constexpr uint64_t kMaxCopies = 10000;

    DynaList(const std::string& name, const DynaListAttributes& attributes);
    ~DynaList() override;
    static DynaList* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static DynaListAttributes ReadAttributes(xml_tools::Node* node, SShared& shared);

    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    virtual DeclarativeUI::SmartComponent* CreateCustomClone(DeclarativeUI::SmartComponent* templateComponent,
                                                             const std::string& newName);
    // A kind of component of a family built on this one, which copies keep:
    // the copy made under the new name, or null when the component is not of
    // that kind. Registered once per kind name.
    using CloneKind =
        std::function<DeclarativeUI::SmartComponent*(DeclarativeUI::SmartComponent& component, const std::string&)>;
    static void RegisterCloneKind(const std::string& kind, CloneKind clone);

    void Resize(std::size_t count, const std::vector<SDynaListAssignment>& assignments = {});
    void ConnectItemSignals(const std::vector<SDynaListAssignment>& assignments = {});
    void DeleteBack();
    void ArrangeItems(std::size_t from);
    DeclarativeUI::SmartComponent* CloneComponent(DeclarativeUI::SmartComponent* component, const std::string& prefix);
    const std::vector<DeclarativeUI::SmartComponent*>& GetCopies() const { return mCopies; }

private:
    // The slot bodies: a copy that fails to connect is logged and dropped.
    void SafeResize(int count);
    void SafeEmplaceBack();
    void DropCopy(DeclarativeUI::SmartComponent* copy);

    bool mArranging = false;
    std::vector<DeclarativeUI::SmartComponent*> mCopies;
    DeclarativeUI::SmartComponent* mTemplate = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
