// The window layer: checked creation, the error boundary, modal loops, work handed over from other threads.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "testing/MessageBoxWatch.h"
#include "testing/Waits.h"
#include "ui/Accessible.h"
#include "ui/Forms.h"
#include "ui/Messages.h"
#include "win/Text.h"

namespace {

using core::TControlKind;

// Drives a small form the way the system would, with messages, and checks how the window layer
// answers. TTestForm hands its create and click events to std::function members, so a test decides
// what a handler records or throws before it creates, clicks, shows or runs the form. Posted work
// needs a message loop: ShowModal brings its own, and elsewhere a test pumps with PumpUntil. The
// error box takes its caption from state of the whole application, which the fixture sets and puts
// back. The last test needs no window and turns captions into accessible names.
constexpr int kButtonId = 100;

// A small form whose handlers do what a test asks of them.
class TTestForm : public ui::TForm {
public:
    // Runs during Create(), so a test has to set it before that call; left empty, the create
    // handler does nothing.
    std::function<void()> onCreate;
    std::function<void()> onClick;
    int shows = 0;
    // The visibility seen inside the latest show handler, not the one after the show.
    bool visibleAtShow = false;
    // Read by CreateControls, so it must be set before Create(). A class name that is not
    // registered makes the button's creation fail.
    const wchar_t* buttonClass = L"BUTTON";

    HWND Button() const { return Control(L"btnGo"); }

protected:
    ui::TFormDesign Design() const override { return {ui::TFormKind::Dialog, L"Test form", 200, 100}; }
    void CreateControls() override {
        AddControl({L"btnGo", TControlKind::Button, buttonClass, L"Go", WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 24, kButtonId});
    }
    void FormCreate() override {
        if (onCreate) onCreate();
    }
    void FormShow() override {
        ++shows;
        visibleAtShow = Visible();
    }
    void OnCommand(int id, int code, HWND) override {
        // A button sends other notification codes under the same id, so the code is tested as well
        // as the id.
        if (id == kButtonId && code == BN_CLICKED && onClick) onClick();
    }
};

using testenv::PumpUntil;

class Forms : public testing::Test {
protected:
    void SetUp() override { ui::Application().SetErrorTitle(L"Fehler"); }
    void TearDown() override { ui::Application().SetErrorTitle(L"Error"); }
};

// The click handler throws while SendMessageW is still delivering the click, so the error must be
// caught before it leaves the window procedure. The two core errors show their own text, a
// standard exception gets a line ahead of its what(), and a thrown int, which carries no text,
// gets the general sentence.
TEST_F(Forms, AnErrorInAHandlerIsShownAtTheBoundaryAndTheWindowStays) {
    struct Case { const char* what; std::function<void()> raise; std::wstring text; };
    const Case cases[] = {
        {"user error", [] { throw core::EUserError(L"DllNotFound :\r\nC:\\x\\devsetup.dll"); }, L"DllNotFound :\r\nC:\\x\\devsetup.dll"},
        {"system error", [] { throw core::EOSError(5, L"Access is denied."); }, L"Access is denied."},
        {"other error", [] { throw std::runtime_error("broken"); }, L"The operation could not be completed:\r\nbroken"},
        {"anything", [] { throw 42; }, L"The operation could not be completed."},
    };
    TTestForm form;
    form.Create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.onClick = c.raise;
        // Has to be watching before the click, because the box holds up this thread inside
        // SendMessageW until it is gone.
        testenv::BoxWatcher watcher;
        ::SendMessageW(form.Button(), BM_CLICK, 0, 0);  // returns once the box is gone
        const auto seen = watcher.stop();
        ASSERT_TRUE(seen) << "no error box";
        EXPECT_EQ(seen->caption, L"Fehler");
        EXPECT_EQ(seen->text, c.text);
        // The next case clicks the same form, so an error may not close it.
        EXPECT_TRUE(::IsWindow(form.Handle()));
    }
}

TEST_F(Forms, AnErrorInTheCreateHandlerIsShownAndTheWindowIsStillMade) {
    TTestForm form;
    bool after = false;
    form.onCreate = [&] {
        throw core::EUserError(L"The background picture cannot be read.");
        after = true;  // skipped, as the rest of a failed handler is
    };
    testenv::BoxWatcher watcher;
    form.Create();
    const auto seen = watcher.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, L"The background picture cannot be read.");
    EXPECT_FALSE(after);
    // The failed handler takes back neither the window nor the button made before it ran.
    EXPECT_TRUE(form.Created());
    EXPECT_NE(form.Button(), nullptr);
}

TEST_F(Forms, ACreationTheSystemRefusesRaisesWithTheControlsName) {
    TTestForm form;
    form.buttonClass = L"OrvandelNoSuchClass";
    try {
        form.Create();
        ADD_FAILURE() << "no error";
    } catch (const ui::ECreateError& e) {
        // A search that may match at position 0 alone is a test of the prefix; what follows the
        // line break is left open.
        EXPECT_EQ(e.Message().rfind(L"The control btnGo of the window \"Test form\" could not be created:\r\n", 0), 0u)
            << e.Message();
    }
    // A form made on demand that fails is not kept: the next use tries again.
    ui::TLazyForm<TTestForm> lazy([] {
        auto f = std::make_unique<TTestForm>();
        f->buttonClass = L"OrvandelNoSuchClass";
        return f;
    });
    EXPECT_THROW(lazy.Get(), ui::ECreateError);
    EXPECT_EQ(lazy.IfCreated(), nullptr);
}

TEST_F(Forms, LazyFormsAreMadeAtTheirFirstUseOnly) {
    int made = 0;
    ui::TLazyForm<TTestForm> lazy([&] {
        ++made;
        return std::make_unique<TTestForm>();
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(lazy.IfCreated(), nullptr);
    TTestForm& form = lazy.Get();
    EXPECT_TRUE(form.Created());
    // Compares addresses, so a reference from the first Get() still names the form that later
    // calls return.
    EXPECT_EQ(&lazy.Get(), &form);
    EXPECT_EQ(made, 1);
}

TEST_F(Forms, ShowModalDisablesTheOwnerAndReturnsTheResult) {
    TTestForm owner, dialog;
    owner.Create();
    dialog.Create();
    owner.Show();
    ::SetActiveWindow(owner.Handle());
    struct Case { const char* how; std::function<void()> end; int result; };
    const Case cases[] = {
        {"result set by a handler", [&] { dialog.SetModalResult(ui::mrOk); }, ui::mrOk},
        {"closed by its close box", [&] { ::PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0); }, ui::mrCancel},
        {"hidden", [&] { dialog.Hide(); }, ui::mrCancel},
    };
    // One dialog runs three times. The first run ends with mrOk, so a result carried over would
    // show in the second, where the close box has to give mrCancel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        bool ownerEnabledMeanwhile = true, dialogShown = false;
        // Posted before ShowModal, so it waits in the queue and runs inside the modal loop. After
        // ShowModal has returned, the owner is enabled again and these states can no longer be
        // seen.
        dialog.Post([&] {
            ownerEnabledMeanwhile = ::IsWindowEnabled(owner.Handle()) != FALSE;
            dialogShown = dialog.Visible() && dialog.Modal();
            c.end();
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_FALSE(ownerEnabledMeanwhile);
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(::IsWindowEnabled(owner.Handle()));
        EXPECT_FALSE(dialog.Visible());
        EXPECT_FALSE(dialog.Modal());
    }
    // Without a modal loop, closing a form that is not the main form only hides it.
    dialog.Show();
    dialog.Close();
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(::IsWindow(dialog.Handle()));
}

TEST_F(Forms, TheEndOfTheProgramEndsAModalLoopAndReachesTheOuterLoop) {
    TTestForm dialog;
    dialog.Create();
    dialog.Post([] { ::PostQuitMessage(3); });
    // A modal loop that takes WM_QUIT from the queue must put it back with its exit code, or the
    // outer loop would run on. Here the 3 has to turn up again in wParam.
    EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
    MSG msg{};
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message was lost";
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Forms, WorkFromAnotherThreadRunsOnTheFormsThread) {
    TTestForm form;
    form.Create();
    const DWORD uiThread = ::GetCurrentThreadId();
    DWORD invokedOn = 0, postedOn = 0;
    bool invoked = false, workerDone = false;
    auto payload = std::make_shared<int>(7);  // held by the posted work until it has run
    std::thread worker([&] {
        invoked = form.Invoke([&] { invokedOn = ::GetCurrentThreadId(); });
        form.Post([&, payload] { postedOn = ::GetCurrentThreadId(); });
        workerDone = true;
    });
    // Work for the form runs on this thread while it pumps. Joining the worker first could leave
    // the posted work undone and an Invoke waiting for it.
    EXPECT_TRUE(PumpUntil([&] { return workerDone && postedOn != 0; }));
    worker.join();
    EXPECT_TRUE(invoked);
    EXPECT_EQ(invokedOn, uiThread);
    EXPECT_EQ(postedOn, uiThread);
    // The count falls back to 1, the local pointer, once the queued lambda and its copy are
    // destroyed.
    EXPECT_EQ(payload.use_count(), 1) << "the posted work was not freed";

    // Work still queued when the window goes is freed, and a quit message queued with it survives.
    auto unrun = std::make_shared<int>(8);
    auto gone = std::make_unique<TTestForm>();
    gone->Create();
    ASSERT_TRUE(gone->Post([unrun] {}));
    ::PostQuitMessage(5);
    // No loop has run since the Post, so the form goes with its work still queued. The count must
    // drop from 2 to 1 although the lambda was not called.
    gone.reset();
    EXPECT_EQ(unrun.use_count(), 1);
    MSG msg{};
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message was swallowed";
    EXPECT_EQ(msg.wParam, 5u);

    // Nothing runs without a window.
    TTestForm never;
    EXPECT_FALSE(never.Invoke([] {}));
    EXPECT_FALSE(never.Post([] {}));
}

TEST_F(Forms, FontsAreOwnedAndMadeOnce) {
    TTestForm form;
    form.Create();
    const HFONT bold = form.Font(21, FW_BOLD);
    // The same height and weight give the same handle. The form keeps that font, so a caller must
    // not delete it.
    EXPECT_EQ(form.Font(21, FW_BOLD), bold);
    EXPECT_NE(form.Font(16), bold);
    LOGFONTW lf{};
    // GetObjectW returns the number of bytes it stored; the full size shows that the handle is a
    // font and that lf is filled.
    ASSERT_EQ(::GetObjectW(bold, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma");
    // The control's font is the form's base font.
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(form.Button(), WM_GETFONT, 0, 0)), form.Font(11));
}

TEST_F(Forms, TheShowHandlerRunsAtEveryShowBeforeTheWindowIsVisible) {
    TTestForm form;
    form.Create();
    EXPECT_EQ(form.shows, 0);
    form.Show(SW_SHOWNOACTIVATE);
    form.Hide();
    form.Show(SW_SHOWNOACTIVATE);
    EXPECT_EQ(form.shows, 2);
    // The flag comes from the second show, so hiding the form beforehand really made it invisible.
    EXPECT_FALSE(form.visibleAtShow);
    EXPECT_TRUE(form.Visible());
}

TEST_F(Forms, AControlShowsItsHintAsATooltipWhileAskedTo) {
    TTestForm form;
    form.Create();
    form.SetHint(L"btnGo", L"first");
    form.SetShowHint(L"btnGo", true);
    EXPECT_TRUE(form.ShowsHint(L"btnGo"));
    HWND tooltip = nullptr;
    // A tooltip is a top-level window and not found among the form's children. Each search starts
    // after the previous hit, and the one owned by this form is kept.
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr));)
        if (::GetWindow(w, GW_OWNER) == form.Handle()) tooltip = w;
    ASSERT_NE(tooltip, nullptr);
    auto tipText = [&] {
        wchar_t text[80] = {};
        // The tool is found by hwnd and uId together, the button's handle being the id here. The
        // buffer's 80 characters match the count sent with the message.
        TTTOOLINFOW tool = {sizeof(tool)};
        tool.hwnd = form.Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(form.Button());
        tool.lpszText = text;
        ::SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
        return std::wstring(text);
    };
    EXPECT_EQ(tipText(), L"first");
    form.SetHint(L"btnGo", L"first / 10:02 000000FF");  // the hint grows: the tooltip follows
    EXPECT_EQ(tipText(), L"first / 10:02 000000FF");
    form.SetShowHint(L"btnGo", false);
    // Switching the hint off removes the tool from the tooltip, while the form keeps the text.
    EXPECT_EQ(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_EQ(form.Hint(L"btnGo"), L"first / 10:02 000000FF");
}

// A caption read as a name: access-key markers and the trailing colon go, a shown "&" stays.
TEST(AccessibleNames, CaptionsBecomeNames) {
    // A marker in brackets with its letter goes as a whole, "(&P)", while "&&" stands for one "&".
    // "Total (&) " loses the marker and the last space but keeps its brackets, and "A&" keeps its
    // "&" because nothing follows it.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Printer Port &Setting", L"Printer Port Setting"},
        {L"Select printer :", L"Select printer"},
        {L"当前打印机端口(&P)：", L"当前打印机端口"},
        {L"添加(&A)", L"添加"},
        {L"Fish && Chips", L"Fish & Chips"},
        {L"Total (&) ", L"Total ()"},
        {L"A&", L"A&"},
        {L"", L""},
    };
    for (const auto& [caption, name] : cases) EXPECT_EQ(ui::NameOfCaption(caption), name) << win::toUtf8(caption);
}

}  // namespace
