/*
 * Lets interface code record, group and step through undoable changes without depending on the
 * class that keeps them. A change arrives as a pair of callables under a name. Listeners are
 * registered by raw pointer and their callback carries no arguments, so a listener queries the
 * interface for the new state.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

// The undo history as the user interface sees it.
class IUndoSystem
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Called after every change of the history.
        virtual void UndoHistoryChanged() = 0;
    };

    virtual ~IUndoSystem() = default;

    // Both callables have the same type, so passing them in the wrong order still compiles: redo
    // comes first, then undo.
    virtual void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual int32_t GetCurrentTransactionNumber() const = 0;
    virtual std::size_t GetTransactionCount() const = 0;
    virtual std::string GetTransactionName(uint32_t index) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    virtual bool IsBusy() const = 0;
    virtual void Clear() = 0;
    virtual void GoToTransaction(uint32_t number) = 0;
    virtual void BeginTransaction(const std::string& name, bool reverseUndo) = 0;
    virtual void EndTransaction(bool keepGrouping) = 0;
    virtual void SetNextTransactionName(const std::string& name) = 0;
    virtual void StartGrouping() = 0;
    virtual void TouchLastChangeTime() = 0;
    virtual bool IsGrouping() const = 0;
    virtual bool IsNextNameFresh() const = 0;
    virtual bool WillStartNewTransaction() const = 0;
    virtual void SetReverseUndo(bool reverseUndo) = 0;

    virtual void AddListener(Listener* listener) = 0;
    virtual void RemoveListener(Listener* listener) = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
