/*
 * Shows the modal Application Properties sheet for one application of a CPU and reports whether
 * the user accepted it. All edits run inside an ApplicationSheetTransaction. It must begin before
 * any page is built, and it is finished with the sheet's result afterwards. Every page model
 * shares one ApplicationSheetContext. Its hooks let a page ask the main window to rebuild or
 * relabel its tree, reload all pages, refresh the General page's buttons, or open class-option and
 * folder dialogs.
 */
#include "gui/editors/sheets/application_sheet_view.h"

#include <memory>
#include <vector>

#include "gui/editors/model/page_application.h"
#include "gui/editors/model/page_option_rows.h"
#include "gui/editors/sheets/application_pages.h"
#include "gui/shell/editor_services.h"
#include "gui/shell/folder_picker.h"
#include "gui/shell/main_dialog.h"
#include "gui/shell/omba_dialog.h"

namespace editors {

int ShowApplicationPropertiesSheet(engine::ProjectRecord& project, engine::ApplicationRecord& application,
                                   engine::CpuRecord& cpu, const ApplicationSheetHooks& mainWindow, QWidget* parent)
{
    ApplicationSheetTransaction transaction(cpu, application);
    // If the transaction cannot begin, no sheet is shown and the caller sees a cancel.
    if (!transaction.begin())
        return ResultCancel;

    ApplicationSheetContext context;
    context.project = &project;
    context.cpu = &cpu;
    context.application = &application;
    context.config = CMainDialog::GetConfigRecord();
    context.transaction = &transaction;

    // The models outlive the sheet's pages.
    std::vector<std::unique_ptr<PageModel>> models;
    // Raw pointers to every added page, in the order added, so the refreshPages hook can reload
    // each one.
    std::vector<ModelPage*> pages;
    int result = ResultCancel;
    {
        PlacementPropertySheet sheet(parent);
        sheet.Construct(QStringLiteral("Application Properties"));
        AppGeneralPage* general = nullptr;
        ModelPage* generalPage = nullptr;
        // Builds the view for a model, adds it to the sheet and keeps the model alive in models;
        // it returns the view so the General page's can be kept for its hook.
        const auto add = [&](std::unique_ptr<PageModel> model, const ControlTable& rows) {
            auto* page = new ModelPage(*model, rows);
            sheet.AddPage(page);
            pages.push_back(page);
            models.push_back(std::move(model));
            return page;
        };
        auto generalModel = std::make_unique<AppGeneralPage>(context);
        general = generalModel.get();
        generalPage = add(std::move(generalModel), appGeneralRows());
        // The Options and Context pages appear only when their predicates hold, so the sheet has
        // five to seven pages.
        if (ApplicationHasOptionsPage(application))
            add(std::make_unique<OptionRowsPage>(cpu, &application), appOptionsRows());
        add(std::make_unique<AppClassPage>(context), appClassRows());
        add(std::make_unique<AppPathsPage>(context), appPathsRows());
        add(std::make_unique<AppSystemPage>(context), appSystemRows());
        add(std::make_unique<AppCodegenPage>(context), appCodegenRows());
        if (ApplicationHasContextPage(cpu))
            add(std::make_unique<AppContextPage>(context), appContextRows());

        // The tree and footprint hooks forward to the main window; the remaining hooks act on this
        // sheet and its pages.
        context.hooks.rebuildTree = mainWindow.rebuildTree;
        context.hooks.refreshTreeLabels = mainWindow.refreshTreeLabels;
        context.hooks.updateFootprint = mainWindow.updateFootprint;
        context.hooks.refreshPages = [&pages] {
            for (ModelPage* page : pages)
                page->reload();
        };
        context.hooks.updateGeneralButtons = [general, generalPage] {
            generalPage->update([general](ViewState& state) { general->updateButtonStates(state); });
        };
        context.hooks.classOptions = [&](engine::ApplicationClassEntry& entry) {
            return shell::editorServices().ClassOptionsDialog(entry, cpu, application, &sheet);
        };
        context.hooks.chooseFolder = [&sheet](const std::string& purpose, const std::string& initial,
                                              std::string& chosen) {
            CSelectFolderDialog dialog(&sheet, initial, purpose);
            if (dialog.exec() != platform::DialogBase::IdOk)
                return false;
            chosen = dialog.GetFolder();
            // An empty folder counts as no choice, the same as a dismissed dialog.
            return !chosen.empty();
        };
        sheet.setOkCheck([&project] { return projectKeepsEdit(project); });
        result = sheet.exec();
        // Clearing the hooks before the sheet goes out of scope drops lambdas that hold references
        // to the sheet, the pages list and the records.
        context.hooks = ApplicationSheetHooks();
    }
    transaction.finish(result);
    // Any result other than ResultOk is reported as ResultCancel.
    return result == ResultOk ? ResultOk : ResultCancel;
}

} // namespace editors
