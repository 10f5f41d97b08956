// The add-network-port dialog: a Standard TCP/IP port for a printer.
#pragma once
#include <string>
#include <vector>

#include "ui/Forms.h"

class TFormAddNetPort : public ui::TForm {
public:
    // `systemPorts`: the manager's port list, which the port-name check reads.
    explicit TFormAddNetPort(const std::vector<std::wstring>& systemPorts) : m_systemPorts(systemPorts) {}

    void medtPortNameChange();
    void btnAddClick();
    void btnCloseClick();

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormShow() override;
    void OnCommand(int id, int code, HWND control) override;

private:
    const std::vector<std::wstring>& m_systemPorts;
};
