/*
 * Holds a list of banners, a loaded flag for each and the current page, and turns the pages with a
 * repeating scheduler job. OnInit replaces all of this state and opens or closes the panel;
 * closePanel then leads back to closing(), which stops the job. m_banners and m_loaded keep the
 * same length, so one range check on the page serves both.
 */
#include "info/BannerDialogController.h"

#include "services/preferences/PreferenceManager.h"

#include <QVariantMap>

namespace ludo {

BannerDialogController::BannerDialogController(InfoServices services, Scheduler &scheduler, QObject *parent)
    : InfoDialog(std::move(services), parent), m_scheduler(scheduler)
{
}

BannerDialogController::~BannerDialogController() { m_scheduler.cancel(m_advance); }

void BannerDialogController::OnInit(const QList<BannerDataModel> &list)
{
    // The job of an earlier opening has to go first, or two jobs would turn the pages at once.
    m_scheduler.cancel(m_advance);
    m_advance = 0;
    m_banners = list;
    m_loaded = QList<bool>(list.size(), false);
    m_current = 0;
    Q_EMIT pagesChanged();
    Q_EMIT currentPageChanged();
    if (list.isEmpty()) {
        closePanel();
        return;
    }
    openPanel();
    // The remainder wraps the last page to the first: with 3 pages, page 2 leads to (2 + 1) % 3 =
    // 0. Choosing a page by hand leaves the job's rhythm as it is.
    if (list.size() > 1)
        m_advance = m_scheduler.every(PageSeconds, PageSeconds, [this] { setCurrentPage((m_current + 1) % pageCount()); }, this);
}

void BannerDialogController::ShowStoredBanners() { OnInit(PreferenceManager::GetBannerData()); }

QVariantList BannerDialogController::pages() const
{
    QVariantList out;
    for (int i = 0; i < m_banners.size(); ++i) {
        // An address that is not allowed leaves the picture string empty, but the page keeps its
        // place, so indexes still match m_banners.
        const auto picture = allowedUrl(m_banners[i].Img, services().allowHttp);
        out << QVariantMap{{QStringLiteral("title"), QStringLiteral("Page %1").arg(i + 1)},
                           {QStringLiteral("picture"), picture ? picture->toString() : QString()},
                           {QStringLiteral("loading"), isLoading(i)}};
    }
    return out;
}

void BannerDialogController::setCurrentPage(int page)
{
    if (page < 0 || page >= pageCount() || page == m_current)
        return;
    m_current = page;
    Q_EMIT currentPageChanged();
}

void BannerDialogController::tapPicture(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    const auto url = allowedUrl(m_banners[page].Url, services().allowHttp);
    if (url && services().openUrl)
        services().openUrl(*url);
}

void BannerDialogController::pictureLoaded(int page)
{
    // A repeated report for the same page is dropped, so views re-read the list once per picture.
    if (page < 0 || page >= pageCount() || m_loaded[page])
        return;
    m_loaded[page] = true;
    Q_EMIT pagesChanged();
}

void BannerDialogController::close()
{
    playClick();
    closePanel();
}

void BannerDialogController::closing()
{
    m_scheduler.cancel(m_advance);
    m_advance = 0;
}

} // namespace ludo
