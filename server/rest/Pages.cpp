/*
 * Builds small HTML documents from a fixed table and serves them as static routes. names() and
 * html() both read that table, so a new entry gets its page and its route without further changes.
 * install() renders the pages once, and requests are answered from those bytes.
 */
#include "rest/Pages.h"

#include "rest/HttpReply.h"

#include "hub/http/HttpRouter.h"

namespace ludo::server {

namespace {

// One table entry. Title and body go into the document unescaped, so they must already be valid
// HTML.
struct Page
{
    const char *name;
    const char *title;
    const char *body; // HTML; %1 is the brand, already escaped
};

// The name becomes the last part of the URL and has to be unique: html() stops at the first match,
// so a second entry with the same name would never be shown.
const Page AllPages[] = {
    {"terms", "Terms and conditions",
     "<p>%1 is run by this development server. Nothing played here is real money: coins are test "
     "entries in the server's own ledger, and accounts may be reset at any time.</p>"
     "<p>Play only if you are 18 or older and online games of skill are allowed where you live.</p>"},
    {"privacy", "Privacy policy",
     "<p>This development server keeps what the app sends it (profile, device report, game history) in "
     "a local database on the developer's machine. Nothing is shared with anyone.</p>"},
    {"rules", "How to play",
     "<p>Two to four players race four pawns each from their home corner around the board to the win "
     "box. A six opens a pawn from home; a six, a capture or a pawn reaching the win box gives another "
     "roll. A pawn that ends its move on an opponent's lone pawn outside the safe cells sends it back.</p>"},
    {"rules-classic", "Classic",
     "<p>The classic game: the first player to bring all four pawns into the win box wins; the others "
     "finish in the order they bring their pawns home.</p>"},
    {"rules-turbo", "Turbo",
     "<p>A quick game: a captured pawn goes back to its start cell instead of home.</p>"},
    {"rules-timer", "Timer",
     "<p>A timed game scored by points: every step a pawn moves scores, captures and the win box score "
     "more, and the highest score when the clock runs out wins.</p>"},
    {"about", "About", "<p>%1 development server.</p>"},
    {"support", "Support",
     "<p>This is a development server: problems go to the developers of %1.</p>"},
    {"download", "Download", "<p>Builds of %1 come from the project's own build folder.</p>"},
    {"payment", "Add coins",
     "<p>Payments are not taken on this development server. Close this page and go back to the game: "
     "the balance shown there is the server's own ledger.</p>"},
    {"ledger", "Your coin history",
     "<p>The development server keeps every entry, prize and top-up in its ledger; the game's balance "
     "dialog shows the sums.</p>"},
    {"tds", "Tax deducted at source",
     "<p>Winnings above the tax-free amount are paid out after the tax shown in the withdrawal "
     "dialog. On this development server nothing is paid out.</p>"},
};

} // namespace

Pages::Pages(QString brand) : m_brand(std::move(brand)) {}

QStringList Pages::names()
{
    QStringList out;
    for (const Page &p : AllPages)
        out << QLatin1String(p.name);
    return out;
}

QByteArray Pages::html(const QString &name) const
{
    // The brand is free text from outside the table, so it is escaped before it enters the markup:
    // "A & B" becomes "A &amp; B".
    const QString brand = m_brand.toHtmlEscaped();
    for (const Page &p : AllPages) {
        if (name != QLatin1String(p.name))
            continue;
        const QString title = QString::fromUtf8(p.title);
        // replace() rather than arg(), because many bodies have no %1, and arg() would warn about
        // the missing place marker.
        const QString body = QString::fromUtf8(p.body).replace(QLatin1String("%1"), brand);
        // The three values go in through a single arg() call, which fills the markers in one pass.
        // With chained calls, a "%2" inside the brand would be taken for a marker and replaced by
        // the title.
        return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                              "<title>%1 - %2</title></head>\n<body><h1>%2</h1>\n%3\n</body></html>\n")
            .arg(brand, title, body)
            .toUtf8();
    }
    return {};
}

void Pages::install(http::HttpRouter &router) const
{
    for (const QString &name : names()) {
        // Rendered here and captured by value, so the handler needs neither this object nor the
        // brand later.
        const QByteArray page = html(name);
        router.route(QStringLiteral("/pages/") + name, [page](const http::HttpRequest &, http::HttpResponder &&responder) {
            http::write(responder, 200, page, http::HtmlType);
        });
    }
}

} // namespace ludo::server
