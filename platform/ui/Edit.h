#pragma once

#include "Control.h"

#include <optional>

namespace platform::ui {

/// A one-line text input. Headless typing appends at the end; backspace removes the last
/// character (the desktop renderer hands its own editing result to setUserText instead).
class Edit : public Control {
public:
    const QString& text() const { return text_; }
    /// Sets the text from code; onChange runs when the text differs.
    virtual void setText(const QString& text);
    /// The text as the user left it (renderer path); marks the input modified, runs onChange.
    void setUserText(const QString& text);

    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; } ///< 0: no limit
    /// The limit in force (a bound input takes its field's size when none is set).
    virtual int effectiveMaxLength() const { return maxLength_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    /// The user changed the text since it was last set from code or written away.
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    /// Arriving by focus selects the whole text: the first character typed replaces it.
    bool allSelected() const { return allSelected_; }
    void selectAll() { allSelected_ = true; }

    std::function<void()> onChange;

    bool focusable() const override { return true; }
    void focusArrived() override { selectAll(); }
    void keyPressDefault(QChar ch) override;
    bool widgetInsertsText() const override { return true; }

protected:
    /// The text a typed character makes of the current one; nullopt refuses it.
    virtual std::optional<QString> typed(const QString& current, QChar ch) const;
    /// Runs before a user change is applied (a bound input opens its record for editing).
    virtual void beforeUserChange() {}
    /// Stores the text and tells observers, without running onChange.
    void storeText(const QString& text);
    virtual void runChange();

private:
    std::optional<QString> nextText(QChar ch) const;

    QString text_;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool modified_ = false;
    bool allSelected_ = false;
};

} // namespace platform::ui
