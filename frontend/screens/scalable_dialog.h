// The general message box: a title, a wrapping and scrolling body, up to four buttons in one or two
// columns, an optional OK button, and a frame stretched around whatever it holds. Its size is computed:
// the package gives one set of pieces, and SetInternalSize places and stretches them. Three dialogs share
// it, each with its own package, data record and instance pointer (set while the dialog exists).
#pragma once
#include <cstdint>

#include "frontend/engine/button_nav.h"
#include "frontend/screens/scalable_dialog_base.h"

// Holds the layout and input shared by the dialogs, while a subclass supplies the record through
// GetDialogDataInternal. As an IButtonNav it is known to the navigation manager by address, so it
// must be unregistered before it goes away.
class cFeScalableDialog : public cFeScalableDialogBase, public IButtonNav {
public:
    static constexpr std::uint32_t kTitle = 0x03C458C1u;
    static constexpr std::uint32_t kBody = 0x001371ADu;
    // The four buttons are reached by adding the index to these two bases, so the package's ids
    // have to be consecutive in both series.
    static constexpr std::uint32_t kButtonBody0 = 0xC2E66C3Au;  // + n
    static constexpr std::uint32_t kButtonText0 = 0xC426FDF1u;  // + n
    static constexpr std::uint32_t kOkBody = 0x1B9525A3u;
    static constexpr std::uint32_t kOkText = 0x1B9EDC7Au;
    static constexpr std::uint32_t kOkGroup = 0x8E962842u;
    static constexpr std::uint32_t kArrowUp = 0xEDF2E4EEu;
    static constexpr std::uint32_t kArrowDown = 0x20D73D01u;
    static constexpr std::uint32_t kBackground = 0x2716CDBFu;
    static constexpr std::uint32_t kEdgeLeft = 0xD2D3B059u;
    static constexpr std::uint32_t kEdgeRight = 0x944BEF6Cu;
    static constexpr std::uint32_t kEdgeTop = 0x0EB4E6A1u;
    static constexpr std::uint32_t kEdgeBottom = 0xF64358E3u;
    static constexpr std::uint32_t kCornerTL = 0x08F8FC64u;
    static constexpr std::uint32_t kCornerTR = 0x19CD7817u;
    static constexpr std::uint32_t kCornerBL = 0x2A989826u;
    static constexpr std::uint32_t kCornerBR = 0x6F608C19u;
    static constexpr std::uint32_t kBelow45 = 0xA0ECBF4Cu;
    static constexpr std::uint32_t kBelow31A = 0xD1CDA594u;
    static constexpr std::uint32_t kBelow31B = 0x9345E4A7u;

    static constexpr std::uint32_t kMsgOk = 0xB701D5CAu;
    // Unlike the body ids these are not consecutive, hence the table; position n stands for result
    // BUTTON1 + n.
    static constexpr std::uint32_t kMsgButton[4] = {0x012F5AA1u, 0x75ABCBA2u, 0xEA283CA3u, 0x5EA4ADA4u};
    static constexpr std::uint32_t kMsgArrowUp = 0x8FE06784u;
    static constexpr std::uint32_t kMsgArrowDown = 0x44548C37u;

    // The content of one message box. It lives apart from the dialog, so it can be filled before
    // the screen exists. Clear resets it between uses but leaves the button texts, which count
    // only up to m_MaxButtonIdx.
    struct DialogData : ScalableDialogDataBase {
        void Clear() override;
        // Index 0 to 3 and a non-empty text; anything else is ignored.
        void SetButtonText(int index, const char16_t* text);
        void SetMixerSnapshotByName(const char* name);

        // True stacks the buttons in one column; false pairs them, two to a row.
        bool m_SingleColumnButtons = false;
        // Matters only for a box without numbered buttons: true leaves the current focus as it is,
        // false clears it.
        bool m_DefaultButtonEnabled = true;
        std::int32_t m_MaxButtonIdx = -1;  // -1: no buttons
        // Borrowed pointers; the record neither copies nor frees the texts.
        const char16_t* m_ButtonText[4] = {};
        const char16_t* m_OkButtonText = nullptr;  // null: no OK button
        // Hash of the snapshot held while the dialog is up; 0 means none.
        std::uint32_t m_MixerSnapshot = 0;
        // Index of the button focused first, so the resign question sets 1 to start on "NO".
        std::int32_t m_DefaultButtonIdx = 0;
    };

    explicit cFeScalableDialog(const ScreenConstructorData& data) : cFeScalableDialogBase(data) {}
    ~cFeScalableDialog() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void SetInternalSize(float width) override;

    // Has a meaningful hash to compare only after Initialize has run.
    [[nodiscard]] bool MatchesFilename(std::uint32_t hash) const override { return hash == m_FilenameHash; }
    // Writes at most one target and returns how many it wrote.
    std::uint32_t FindNav(std::uint32_t from, ButtonNavDirection::Enum direction, std::uint32_t* to,
                          std::uint32_t capacity) const override;

private:
    // The downcast is valid because each subclass here returns a DialogData; a new subclass must
    // do the same.
    [[nodiscard]] DialogData* Data() { return static_cast<DialogData*>(GetDialogDataInternal()); }
    [[nodiscard]] const DialogData* Data() const {
        // The virtual getter is not const, so constness is removed for the call and put back on
        // the result; the getters here just return an address.
        return static_cast<const DialogData*>(const_cast<cFeScalableDialog*>(this)->GetDialogDataInternal());
    }
    // The area is the height of the whole button block including OK, the gap its distance from the
    // lower edge, and the margin shifts the arrows outwards.
    void LayoutButtons(float width, float height, float area, float gap, float margin, float bodyY, float bodyHeight);
    // x0 and y0 are the upper left corner of the button block, and n runs from 0 to 3.
    void LayoutButton(float x0, float y0, float width, float height, int n);

    std::uint32_t m_FilenameHash = 0;
    // Holds AddButtonNav's result, so removal is attempted only for an entry that was really
    // added.
    bool m_Registered = false;
};

class cPauseScalableDialog final : public cFeScalableDialog {
public:
    static constexpr const char* kPackage = "PauseScalableDialog.fng";
    using cFeScalableDialog::cFeScalableDialog;
    // Runs before the base destructor, so the pointer is already null while the navigation entry
    // is being removed.
    ~cPauseScalableDialog() override { sm_PauseInstance = nullptr; }
    [[nodiscard]] DialogDataBase* GetDialogDataInternal() override { return &sm_PauseDialogData; }
    // Static, so its callback can be exchanged from outside while the menu is open, as
    // ConfirmResign::OnClose does before closing it.
    static inline DialogData sm_PauseDialogData;
    static inline cPauseScalableDialog* sm_PauseInstance = nullptr;
};

class cTRCScalableDialog final : public cFeScalableDialog {
public:
    static constexpr const char* kPackage = "TRCScalableDialog.fng";
    using cFeScalableDialog::cFeScalableDialog;
    ~cTRCScalableDialog() override { sm_TRCInstance = nullptr; }
    [[nodiscard]] DialogDataBase* GetDialogDataInternal() override { return &sm_TRCDialogData; }
    static inline DialogData sm_TRCDialogData;
    // Null unless a dialog of this kind exists, so test it before use.
    static inline cTRCScalableDialog* sm_TRCInstance = nullptr;
};

class cWrapperScalableDialog final : public cFeScalableDialog {
public:
    static constexpr const char* kPackage = "WrapperScalableDialog.fng";
    using cFeScalableDialog::cFeScalableDialog;
    ~cWrapperScalableDialog() override { sm_WrapperInstance = nullptr; }
    [[nodiscard]] DialogDataBase* GetDialogDataInternal() override { return &sm_WrapperDialogData; }
    // Shared by the wrapper questions; setting up the next question overwrites the texts of the
    // last.
    static inline DialogData sm_WrapperDialogData;
    static inline cWrapperScalableDialog* sm_WrapperInstance = nullptr;
};

// Each creator allocates with new and also records the dialog in its class's instance pointer,
// which does not own it.
[[nodiscard]] cFeMenuScreen* CreateWrapperScalableDialogScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateTRCScalableDialogScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreatePauseScalableDialogScreen(const ScreenConstructorData& data);
