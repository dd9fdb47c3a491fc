// CSettingAlertPage: the settings sheet's "Alerta" page (template 103). Per alert type it switches
// the local alert window on or off (the bits of LocalAlertMask) and edits the recommended
// actions the window shows; types whose hardware the machine lacks are grey and stay off. Only
// an administrator may change anything, and only while "DisableAlertEdit" is 0. Its test action
// previews the selected type's window with sample devices.
#pragma once

#include <array>
#include <string>

#include "agent/alerts/local_alert_mask.h"
#include "agent/settings/alert_check_list_box.h"
#include "framework/controls/controls.h"
#include "framework/dialogs/property_sheet.h"

inline constexpr UINT kAlertPageTemplate = 103;
inline constexpr DWORD kAlertPageHelpContext = 65;

// The page's controls.
inline constexpr int kMasterCheckControl = 1200;  // never shown
inline constexpr int kAlertListControl = 1201;
inline constexpr int kDescriptionControl = 1202;
inline constexpr int kActionsEditControl = 1203;
inline constexpr int kRestoreDefaultControl = 1204;

class CSettingAlertPage : public CPropertyPage {
    DECLARE_DYNCREATE(CSettingAlertPage)

public:
    CSettingAlertPage();
    ~CSettingAlertPage() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnSetActive() override;

    // The sheet's test action on this page: the sample window of the selected type, modally,
    // with the recommended actions as they stand in the page.
    void ShowSampleAlert();

    // The hardware whose presence decides which lines may be switched on, in this order.
    enum Source {
        kTemperatureSource,
        kIdeSource,
        kScsiSource,
        kEccSource,
        kMonitorSource,
        kCpuSource,
        kUltraAtaSource,
        kBatterySource,
        kPcCardSource,
        kSourceCount,
    };

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSelectionChange();
    void OnRestoreDefault();
    void OnActionsChanged();
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    LRESULT OnCheckToggled(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The lines the page lists: nine, or fifteen on a machine with batteries and PC Cards.
    int LineCount() const;
    // The catalogue entry of a list line, by the title id it carries; -1 when it has none.
    int CatalogueIndexOfLine(int line) const;
    // Whether the hardware of catalogue entry `index` was found (the memory change always is).
    bool SourceFound(int index) const;
    bool SelectedLineSwitchedOn() const;

    void MeasureRestoreButton();
    void FillList();
    void LoadCustomTexts();
    void LoadMask();
    void EnableEditingControls();
    void RefreshList();
    void SetDescription();
    void StoreEditText();
    void LoadEditText();

    BOOL m_masterFlag = FALSE;
    int m_selection = -1;
    std::string m_description;
    std::string m_editText;
    BOOL m_editingAllowed = FALSE;
    LocalAlertMask m_mask = 0;
    CAlertCheckListBox m_list;
    CBitmapButton m_logo;
    std::array<BOOL, kSourceCount> m_sourceFound{};
    BOOL m_batteryPcCardSystem = FALSE;
    std::array<std::string, 15> m_customTexts;  // by catalogue index
};
