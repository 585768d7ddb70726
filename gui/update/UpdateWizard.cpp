#include "update/UpdateWizard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "text/StringTable.h"
#include "text/UserPrompt.h"
#include "ui/UiText.h"
#include "update/UpdateNames.h"
#include "update/UpdateServerSession.h"
#include "update/UpdateStrings.h"

namespace {

constexpr unsigned kIdPageDownload = 22000;  // "Downloading..."
constexpr unsigned kIdPageSearch = 22001;    // "Searching for updates..."
constexpr unsigned kIdLineState = 22003;
constexpr unsigned kIdConnecting = 22005;
constexpr unsigned kIdLineResult = 22006;
constexpr unsigned kIdNoUpdate = 22007;
constexpr unsigned kIdLineCount = 22015;
constexpr unsigned kIdBar = 22008;
constexpr unsigned kIdFound = 22009;
constexpr unsigned kIdDownloading = 22010;
constexpr unsigned kIdLineDownloading = 22011;
constexpr unsigned kIdLineSearchFor = 22013;
constexpr unsigned kIdMbDownloaded = 22017;
constexpr unsigned kIdReceiving = 22019;
constexpr unsigned kIdSearchingFor = 22020;
constexpr unsigned kIdNext = 22021;
constexpr unsigned kIdBack = 22022;
constexpr unsigned kIdCancel = 22023;
constexpr unsigned kIdFinish = 22024;

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

struct CUpdateWizard::SSearchOutcome {
    Update::SInstallerSearch search;
    unsigned errorId = 0;
    std::u16string error;
    // With an installer found: the open session, for the download, and the
    // digest to check it against (or why it could not be read).
    std::shared_ptr<Update::CUpdateServerSession> session;
    std::optional<Update::CSha256::Digest> digest;
    std::optional<std::u16string> digestFailure;
};

// The search thread may outlive the wizard (it is never killed): it reaches
// the wizard only through this, and only while the wizard is there.
struct CUpdateWizard::SSearchPost {
    std::mutex lock;
    CUpdateWizard* target = nullptr;

    void Send(std::function<void(CUpdateWizard&)> call) {
        std::lock_guard<std::mutex> guard(lock);
        if (target == nullptr) return;
        CUpdateWizard* wizard = target;
        QMetaObject::invokeMethod(
            wizard, [wizard, call = std::move(call)] { call(*wizard); }, Qt::QueuedConnection);
    }
    void Forget() {
        std::lock_guard<std::mutex> guard(lock);
        target = nullptr;
    }
};

CUpdateWizard::CUpdateWizard(SUpdateWizardContext context, QWidget* parent)
    : QDialog(parent), m_ctx(std::move(context)) {
    setObjectName(QStringLiteral("updateWizard"));
    setWindowTitle(UiText::Get(Update::kIdWizardTitle));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto* search = new QWidget(m_pages);
    search->setObjectName(QStringLiteral("page%1").arg(kIdPageSearch));
    search->setWindowTitle(UiText::Get(kIdPageSearch));
    auto* sl = new QVBoxLayout(search);
    auto line = [](QWidget* page, QVBoxLayout* l, unsigned id) {
        auto* label = new QLabel(page);
        label->setObjectName(QStringLiteral("line%1").arg(id));
        label->setWordWrap(true);
        l->addWidget(label);
        return label;
    };
    m_searchFor = line(search, sl, kIdLineSearchFor);
    m_searchState = line(search, sl, kIdLineState);
    m_searchResult = line(search, sl, kIdLineResult);
    sl->addStretch();
    m_pages->addWidget(search);

    auto* download = new QWidget(m_pages);
    download->setObjectName(QStringLiteral("page%1").arg(kIdPageDownload));
    download->setWindowTitle(UiText::Get(kIdPageDownload));
    auto* dl = new QVBoxLayout(download);
    m_downloading = line(download, dl, kIdLineDownloading);
    m_bar = new QProgressBar(download);
    m_bar->setObjectName(QStringLiteral("bar%1").arg(kIdBar));
    m_bar->setRange(0, 100);
    dl->addWidget(m_bar);
    m_count = line(download, dl, kIdLineCount);
    dl->addStretch();
    m_pages->addWidget(download);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    m_back = new QPushButton(UiText::Get(kIdBack), this);
    m_next = new QPushButton(UiText::Get(kIdNext), this);
    m_finish = new QPushButton(UiText::Get(kIdFinish), this);
    m_cancel = new QPushButton(UiText::Get(kIdCancel), this);
    for (QPushButton* b : {m_back, m_next, m_finish, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Every button waits until a page enables it.
    EnableOnly({});

    connect(m_next, &QPushButton::clicked, this, &CUpdateWizard::StartDownloadPage);
    connect(m_finish, &QPushButton::clicked, this, [this] {
        CloseSession();
        done(m_started ? QDialog::Accepted : QDialog::Rejected);
    });
    connect(m_cancel, &QPushButton::clicked, this, &CUpdateWizard::reject);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, &CUpdateWizard::Transfer);
}

CUpdateWizard::~CUpdateWizard() {
    StopSearch();
    m_step.stop();
    m_download.reset();
    CloseSession();
}

QLabel* CUpdateWizard::Line(unsigned id) const {
    return findChild<QLabel*>(QStringLiteral("line%1").arg(id));
}

bool CUpdateWizard::OnDownloadPage() const {
    return m_pages->currentIndex() == 1;
}

void CUpdateWizard::EnableOnly(std::initializer_list<QPushButton*> enabled) {
    for (QPushButton* b : {m_back, m_next, m_finish, m_cancel})
        b->setEnabled(std::find(enabled.begin(), enabled.end(), b) != enabled.end());
}

void CUpdateWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_searched) QTimer::singleShot(0, this, &CUpdateWizard::Search);
}

void CUpdateWizard::Search() {
    if (m_searched) return;
    m_searched = true;
    m_pages->setCurrentIndex(0);
    m_searchFor->setText(UiText::Format(kIdSearchingFor, m_ctx.productName));
    m_searchFor->show();
    m_searchState->setText(UiText::Get(kIdConnecting));
    m_searchState->show();
    m_searchResult->hide();
    // Only Cancel while the server is asked: a slow or silent server must
    // never hold the user.
    EnableOnly({m_cancel});

    // The thread has its own session on the same server: it may have to be
    // left behind, and then must not share anything with the wizard.
    m_post = std::make_shared<SSearchPost>();
    m_post->target = this;
    m_searching = true;
    // Everything that waits on the server happens there, the digest too, so
    // that the download page starts at once on the session it hands over.
    const bool started = m_search.Start([url = m_ctx.session.Address(), keys = m_ctx.session.Keys(),
                                         prompt = &m_ctx.prompt, product = m_ctx.productName,
                                         current = m_ctx.current,
                                         post = m_post](const std::atomic<bool>& abort) {
        // Its errors are shown by the wizard, on the window's thread.
        auto session = std::make_shared<Update::CUpdateServerSession>(url, prompt);
        session->SetShowErrors(false);
        session->SetTrustedKeys(keys);
        session->SetAbortFlag(&abort);
        session->SetDeadline(Update::kSearchDeadline);
        SSearchOutcome outcome;
        if (session->Open(product)) {
            post->Send([](CUpdateWizard& w) { w.SearchConnected(); });
            outcome.search = Update::FindInstaller(*session, current);
            if (outcome.search.installer) {
                bool digestOk = true;
                outcome.digest = Update::FetchInstallerDigest(*session, *outcome.search.installer, digestOk);
                if (!digestOk) outcome.digestFailure = session->LastError();
            }
        }
        outcome.errorId = session->LastErrorId();
        outcome.error = session->LastError();
        // The flag dies with this thread, and the search's deadline is no
        // download's.
        session->SetAbortFlag(nullptr);
        session->SetDeadline(std::nullopt);
        if (outcome.search.installer)
            outcome.session = session;
        else
            session->Close();
        if (!abort) post->Send([outcome](CUpdateWizard& w) { w.SearchDone(outcome); });
    });
    if (!started) {
        SSearchOutcome failed;
        failed.errorId = Update::kIdNoSession;
        failed.error = Text::LoadString(Update::kIdNoSession);
        SearchDone(failed);
    }
}

void CUpdateWizard::CloseSession() {
    if (m_session) m_session->Close();
    m_ctx.session.Close();
}

void CUpdateWizard::SearchConnected() {
    if (m_searching) m_searchState->setText(UiText::Get(kIdReceiving));
}

void CUpdateWizard::StopSearch() {
    if (m_post) m_post->Forget();
    m_searching = false;
    m_search.Stop(kCancelWaitMs);
}

void CUpdateWizard::SearchDone(const SSearchOutcome& outcome) {
    if (!m_searching) return;
    StopSearch();
    const auto& found = outcome.search;
    auto fail = [&] {
        // Shown as the session shows its failures while errors are shown.
        Text::SMessage msg;
        msg.textId = outcome.errorId;
        msg.text = outcome.error;
        msg.icon = Text::MsgIcon::Error;
        m_ctx.prompt.ShowMessage(msg);
        m_searchState->setText(UiText::ToQ(outcome.error));
        m_searchState->show();
        EnableOnly({m_finish});
    };
    m_searchFor->hide();
    if (!found.connected) {
        fail();
        return;
    }
    m_searchState->hide();
    if (!found.listed) {
        fail();
        return;
    }
    m_candidate = found.installer;
    m_session = outcome.session;
    if (m_session) m_session->SetShowErrors(true);
    m_digest = outcome.digest;
    m_digestFailure = outcome.digestFailure;
    QString result;
    if (m_candidate) {
        result = UiText::Format(kIdFound, m_ctx.productName, m_candidate->version.ToString3(),
                                m_ctx.current.ToString3());
        EnableOnly({m_next});
    } else {
        result = UiText::Format(kIdNoUpdate, m_ctx.productName);
        EnableOnly({m_finish});
    }
    // A newer installer passed over for its signature is named with the reason.
    if (found.refusedId != 0) result += QStringLiteral("\n\n") + UiText::ToQ(found.refused);
    m_searchResult->setText(result);
    m_searchResult->show();
}

void CUpdateWizard::DownloadFailed(const QString& text, bool finishUsable) {
    m_step.stop();
    m_download.reset();
    m_downloading->setText(text);
    m_count->hide();
    m_bar->hide();
    if (finishUsable)
        EnableOnly({m_finish});
    else
        EnableOnly({m_cancel});
    CloseSession();
}

void CUpdateWizard::StartDownloadPage() {
    if (!m_candidate) return;
    m_pages->setCurrentIndex(1);
    EnableOnly({});
    m_downloading->setText(UiText::Format(kIdDownloading, m_candidate->name));
    m_count->show();
    m_bar->show();
    // The search's session: a connection the server dropped meanwhile is
    // made again by the transfer itself, in its steps.
    if (!m_session) {
        DownloadFailed(UiText::Get(Update::kIdUnknownDownloadError));
        return;
    }
    if (m_digestFailure) {
        DownloadFailed(UiText::ToQ(*m_digestFailure));
        return;
    }
    Update::CUpdateServerSession& session = *m_session;
    const auto& digest = m_digest;
    // The program's folder first; when it cannot take the file, the user says where.
    m_target = m_ctx.programFolder / m_candidate->name;
    bool localFailed = false;
    const bool show = session.ShowErrors();
    session.SetShowErrors(false);
    m_download = session.StartDownload(m_candidate->name, m_candidate->size, m_target, m_candidate->signature,
                                       digest, &localFailed);
    session.SetShowErrors(show);
    if (!m_download && localFailed) {
        Text::SFileChoice choice;
        const std::string ext(Update::InstallerExtension().substr(1));
        choice.filter = UiText::FromQ(QStringLiteral("(*.%1)|*.%1|").arg(Q(ext)));
        choice.defaultExtension = UiText::FromQ(Q(ext));
        choice.suggested = m_candidate->name;
        const auto chosen = m_ctx.prompt.ChooseSaveFile(choice);
        if (!chosen) {
            DownloadFailed(UiText::Format(Update::kIdLocalWriteFailed, m_target.u16string()));
            return;
        }
        m_target = *chosen;
        m_downloading->setText(UiText::Format(kIdDownloading, m_target.u16string()));
        m_download = session.StartDownload(m_candidate->name, m_candidate->size, m_target,
                                           m_candidate->signature, digest, &localFailed);
        if (!m_download && localFailed) {
            DownloadFailed(UiText::ToQ(session.LastError()), false);
            return;
        }
    }
    if (!m_download) {
        DownloadFailed(UiText::Get(Update::kIdUnknownDownloadError));
        return;
    }
    m_bar->setValue(0);
    m_count->setText(QString::number(0));
    EnableOnly({m_cancel});
    m_step.start();
}

void CUpdateWizard::Transfer() {
    if (!m_download) {
        m_step.stop();
        return;
    }
    const auto state = m_download->Step(Update::CFtpDownload::ChunkSize(m_candidate->size));
    const std::uint64_t received = m_download->Received();
    const std::uint64_t size = m_candidate->size;
    m_bar->setValue(size == 0 ? 100 : static_cast<int>(received * 100 / size));
    char mb[32];
    std::snprintf(mb, sizeof mb, "%0.2f", static_cast<double>(received) / 1048576.0);
    const QString text = UiText::Format(kIdMbDownloaded, std::string(mb));
    if (m_count->text() != text) m_count->setText(text);
    if (state == Update::CFtpDownload::EState::Running) return;
    m_step.stop();
    if (state == Update::CFtpDownload::EState::Failed) {
        DownloadFailed(UiText::ToQ(m_download->FailureText()));
        return;
    }
    m_download.reset();
    CloseSession();
    m_started = m_ctx.startInstaller && m_ctx.startInstaller(m_target);
    if (!m_started) {
        // The file is whole and signed: it stays for the user to start.
        Text::SMessage msg;
        msg.textId = Update::kIdInstallerNotStarted;
        msg.text = UiText::FromQ(UiText::Format(Update::kIdInstallerNotStarted, m_target.u16string()));
        msg.icon = Text::MsgIcon::Warning;
        m_ctx.prompt.ShowMessage(msg);
    }
    done(m_started ? QDialog::Accepted : QDialog::Rejected);
}

void CUpdateWizard::reject() {
    // Cancel at any time: the search, the transfer and the connection end
    // with the wizard.
    StopSearch();
    m_step.stop();
    if (m_download) m_download->Cancel();
    m_download.reset();
    CloseSession();
    QDialog::reject();
}
