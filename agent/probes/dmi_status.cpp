// The probe's DMI answers, over the service layer detection it makes on first use.
#include "agent/alertui/app_string_format.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/probes/dmi_service_layer.h"

CDmiServiceLayer& CHardwareProbe::DmiServiceLayer() {
    if (!m_dmiServiceLayer) m_dmiServiceLayer = std::make_unique<CDmiServiceLayer>();
    return *m_dmiServiceLayer;
}

int CHardwareProbe::GetDmiStatusText(std::string& text) {
    int status = DmiServiceLayer().CheckForNorvelComponent();
    text = FormatAppString(IDS_STATUS_NOT_ACTIVE + status, LoadAppString(IDS_DMI).c_str());
    return status;
}

void CHardwareProbe::GetDmiDescription(std::string& text) {
    CDmiServiceLayer& layer = DmiServiceLayer();
    text = layer.Status() == 0 ? std::string() : layer.DescriptionText();
}

void CHardwareProbe::GetDmiVersion(std::string& text) {
    CDmiServiceLayer& layer = DmiServiceLayer();
    text = layer.Status() == 0 ? std::string() : layer.VersionText();
}
