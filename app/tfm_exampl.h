#pragma once

#include "app/locations.h"
#include "ui_tfm_exampl.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace lookup {
class AdoConnection;
class AdoQuery;
} // namespace lookup

namespace letter {
class DocumentList;
}

namespace report {
class CustomConnection;
class ReportProject;
class ReportSystem;
} // namespace report

namespace app {

class DataSource;
class PensionerSearch;

// The letter window: laid out like the letter it prints. Its controls come
// from its window definition (tfm_exampl.ui); the database and report
// components are created with it. Each handler is named after the
// component and event that run it.
class TfmExampl : public QWidget, public Ui::TfmExampl {
    Q_OBJECT
public:
    enum class CloseAction { caNone, caHide };

    ~TfmExampl() override;

    // The window's non-visual components.
    lookup::AdoConnection* ADOCon = nullptr;
    lookup::AdoQuery* ADOcart = nullptr;
    DataSource* DataSource1 = nullptr;
    report::ReportProject* Rv = nullptr;
    report::ReportSystem* RvSystem1 = nullptr;
    report::CustomConnection* Con = nullptr;

    // Handlers, each given the component that raised its event.
    void bbFindClick(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender, CloseAction& Action);
    void BBPrintClick(QObject* Sender);
    void BBEditClick(QObject* Sender);
    void BBFIOClick(QObject* Sender);
    void BBOkClick(QObject* Sender);
    void BBNoClick(QObject* Sender);
    void DBFIODblClick(QObject* Sender);
    void ConOpen(report::CustomConnection& Connection);
    void ConGetCols(report::CustomConnection& Connection);
    void ConGetRow(report::CustomConnection& Connection);

    letter::DocumentList& documentList() const { return *documents_; }

protected:
    // A derived window class passes its own definition, applied after this
    // class's; only then do the components finish loading.
    using Definition = std::function<void(QWidget*)>;
    TfmExampl(const Definition& ownDefinition, const Locations& locations, QWidget* parent = nullptr);

private:
    void createComponents(const Locations& locations);
    void bindControls();
    void wireEvents();
    void loaded();

    std::unique_ptr<PensionerSearch> search_;
    std::unique_ptr<letter::DocumentList> documents_;
};

} // namespace app
