/*
 * Builds the letter window in a fixed order: definitions, components, data bindings, event wiring
 * and, last, the database connection. The searches run through PensionerSearch over ADOcart, the
 * query that also feeds the grid, the bound controls and the printed letter. Printing gathers the
 * chosen documents into documents_, and the callbacks of Con work on that same list for the
 * report.
 */
#include "app/tfm_exampl.h"

#include "app/data_source.h"
#include "app/deferred_focus.h"
#include "app/definition_fonts.h"
#include "app/double_clicks.h"
#include "app/focus_home.h"
#include "app/free_text_width.h"
#include "app/handler_guard.h"
#include "app/message_boxes.h"
#include "app/pensioner_search.h"
#include "app/window_definition.h"
#include "app/window_events.h"
#include "app/window_keys.h"
#include "letter/document_composer.h"
#include "letter/document_list.h"
#include "letter/letter_output.h"
#include "letter/report_interface.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/grid_columns_model.h"
#include "lookup/pensioner_query.h"
#include "report/custom_connection.h"
#include "report/report_project.h"
#include "report/report_system.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>

namespace app {

TfmExampl::TfmExampl(const Definition& ownDefinition, const Locations& locations, QWidget* parent) : QWidget(parent)
{
    registerDefinitionResources();
    {
        // Lives through both definitions and is destroyed before finishWindowDefinition() runs.
        const DefinitionFonts fonts(this);
        setupUi(this);
        // A definition names the window only if it has no name yet; the last
        // definition's name is the one that counts.
        setObjectName(QString());
        // The derived object is not constructed yet at this point, so its definition may use this
        // only as a plain QWidget.
        ownDefinition(this);
    }
    finishWindowDefinition(this);
    createComponents(locations);
    bindControls();
    wireEvents();
    loaded();
}

// Defined here because the header only forward-declares PensionerSearch and DocumentList, and
// unique_ptr needs the complete types to delete them.
TfmExampl::~TfmExampl() = default;

// The order follows the dependencies: the query needs the connection, and the data source and the
// search need the query. The QObject components belong to the window; search_, which refers to the
// query, is a member and so is destroyed before the window's children.
void TfmExampl::createComponents(const Locations& locations)
{
    ADOCon = new lookup::AdoConnection(QStringLiteral("ADOCon"), locations.database, this);
    lookup::indexPensionerTable(*ADOCon);
    ADOcart = new lookup::AdoQuery(*ADOCon, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                                   lookup::pensionerRowLimit, this);
    DataSource1 = new DataSource(*ADOcart, this);
    search_ = std::make_unique<PensionerSearch>(*ADOcart, SearchArea{Edinput, EditFIO, PFIO, PFIO1, DBFIO});
    documents_ = std::make_unique<letter::DocumentList>(MemBox);

    RvSystem1 = new report::ReportSystem(this);
    RvSystem1->setObjectName(QStringLiteral("RvSystem1"));
    Rv = new report::ReportProject(this); // finds its data connection among the window's components
    Rv->setObjectName(QStringLiteral("Rv"));
    Rv->setProjectFile(locations.reportProject);
    Rv->setEngine(RvSystem1);
    Con = new report::CustomConnection(this);
    Con->setObjectName(QString::fromLatin1(letter::documentConnection));
}

void TfmExampl::bindControls()
{
    for (const auto& [control, field] : boundControlsOf(this))
        DataSource1->bind(control, field);
    auto* columns = new lookup::GridColumnsModel(*ADOcart, gridColumnsOf(DBFIO), this);
    DataSource1->bindGrid(DBFIO, columns);
    for (int i = 0; i < columns->columnCount(); ++i)
        DBFIO->setColumnWidth(i, columns->gridColumns()[static_cast<size_t>(i)].width);
    // Row height follows the grid's font: a font 16 pixels high gives rows of 20.
    DBFIO->verticalHeader()->setDefaultSectionSize(DBFIO->fontMetrics().height() + 4);
    DBFIO->verticalHeader()->setFixedWidth(12);
}

void TfmExampl::wireEvents()
{
    // Passes the clicked button to its handler as Sender and runs the handler inside guarded().
    const auto on = [this](QPushButton* button, void (TfmExampl::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this, guarded([this, button, handler] { (this->*handler)(button); }));
    };
    on(bbFind, &TfmExampl::bbFindClick);
    on(BBOk, &TfmExampl::BBOkClick);
    on(BBNo, &TfmExampl::BBNoClick);
    on(BBFIO, &TfmExampl::BBFIOClick);
    on(BBEdit, &TfmExampl::BBEditClick);
    on(BBPrint, &TfmExampl::BBPrintClick);
    onDoubleClick(DBFIO, guarded([this] { DBFIODblClick(DBFIO); }));
    Con->onOpen = [this](report::CustomConnection& c) { ConOpen(c); };
    Con->onGetCols = [this](report::CustomConnection& c) { ConGetCols(c); };
    Con->onGetRow = [this](report::CustomConnection& c) { ConGetRow(c); };
    new WindowEvents(
        this, [this] { FormActivate(this); },
        [this] {
            // FormClose() leaves this value alone, so the callback returns true; a handler that
            // set caNone would make it return false.
            CloseAction action = CloseAction::caHide;
            FormClose(this, action);
            return action != CloseAction::caNone;
        });
    installWindowKeys(this);
    installFocusHome(this, Edinput);
    deliverDeferredFocus(this);
}

// Every component has been created and set: the connection opens now,
// before the window is first shown. If it cannot, the window opens all the
// same and every search tries again.
void TfmExampl::loaded()
{
    try {
        ADOCon->open();
    } catch (const std::exception& error) {
        showStandardError(QString::fromUtf8(error.what()));
    }
}

// The date's length depends on the system locale, so the label is resized after each new text.
void TfmExampl::FormActivate(QObject*)
{
    Edinput->setFocus();
    Lbdata->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    Lbdata->adjustSize();
}

// Closes only the query and leaves the connection as it is; the next search opens the query again.
void TfmExampl::FormClose(QObject*, CloseAction&)
{
    ADOcart->close();
}

void TfmExampl::bbFindClick(QObject*)
{
    search_->byCaseNumber();
}

void TfmExampl::BBFIOClick(QObject*)
{
    search_->byName();
}

void TfmExampl::BBOkClick(QObject*)
{
    search_->answerYes();
}

void TfmExampl::BBNoClick(QObject*)
{
    search_->answerNo();
}

// When the number does not fit the box, takeFromGrid() throws before it hides anything, so the
// name panel and the grid stay in view; the exception passes through guarded().
void TfmExampl::DBFIODblClick(QObject*)
{
    search_->takeFromGrid();
}

// Only the width changes, and it is set rather than added to, so a second click leaves the box the
// same size.
void TfmExampl::BBEditClick(QObject*)
{
    Mem->resize(widenedFreeTextWidth, Mem->height());
    Mem->setFocus();
}

void TfmExampl::BBPrintClick(QObject*)
{
    // A print that stopped half-way must not leave its lines for the next one.
    documents_->clear();
    // Must come before printLetter(): the handlers of Con below take their rows from this list.
    letter::composeDocumentList({documentsOf(this), Mem, Mins}, *documents_);
    letter::printLetter(*ADOcart, *documents_, *Rv, Edinput);
}

// The three handlers of Con serve the report from documents_: this one opens the rows,
// ConGetCols() declares the columns and ConGetRow() writes a row.
void TfmExampl::ConOpen(report::CustomConnection& Connection)
{
    letter::openDocumentRows(Connection, *documents_);
}

void TfmExampl::ConGetCols(report::CustomConnection& Connection)
{
    letter::declareDocumentColumns(Connection);
}

void TfmExampl::ConGetRow(report::CustomConnection& Connection)
{
    letter::writeDocumentRow(Connection, *documents_);
}

} // namespace app
