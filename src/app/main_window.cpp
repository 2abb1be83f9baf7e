#include "app/main_window.h"

#include "app/menu_wiring.h"
#include "app/mnemonics.h"
#include "core/db_action.h"
#include "core/startup.h"
#include "core/working_state.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLockFile>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QVBoxLayout>

// Kept outside any namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope.
static void init_tolka_resources()
{
    Q_INIT_RESOURCE(tolka);
}

namespace tolka {

namespace {

QFont comic_sans(double points, bool bold)
{
    QFont font(QStringLiteral("Comic Sans MS"));
    // Guides Qt's choice of a substitute where the named font is not installed.
    font.setStyleHint(QFont::Decorative);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

MainWindow::MainWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_ui(ui)
{
    init_tolka_resources();
    give_mnemonics_to_every_window();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tolka"));
    const QPixmap picture(QStringLiteral(":/tolka/tolka.png"));
    setWindowIcon(QIcon(picture));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* image = new QLabel(central);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(picture.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Logiciel de Tolka"), central);
    title->setObjectName(QStringLiteral("lbllabel"));
    title->setFont(comic_sans(16.5, true));
    title->setAlignment(Qt::AlignCenter);
    auto* info = new QLabel(state.version_label, central);
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setFont(comic_sans(9, false));
    info->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    layout->addWidget(title);
    layout->addWidget(info);
    layout->addStretch();
    setCentralWidget(central);
    // Which database is used: the one of the application's folder or of the user's data folder.
    auto* base = new QLabel(QStringLiteral("Base de données : ") + QDir::toNativeSeparators(state.chemin_base), this);
    base->setObjectName(QStringLiteral("lblBase"));
    base->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(base);
    resize(480, 360);

    build_menu();
    wire_setup_menu(*this);
    wire_entry_menu(*this);
    wire_tables_menu(*this);
    wire_staff_menu(*this);
    wire_export_menu(*this);
    wire_balance_menu(*this);
    wire_review_menu(*this);
    tell_if_open_elsewhere();
}

MainWindow::~MainWindow() = default;

void MainWindow::tell_if_open_elsewhere()
{
    m_open_lock = std::make_unique<QLockFile>(open_lock_path(m_state.chemin_base));
    if (!held_elsewhere(*m_open_lock))
        return; // alone, or a folder where no sign can be left: nothing to say
    m_ui.information(QStringLiteral("Cette base de données est déjà ouverte dans une autre fenêtre de Tolka. Vous "
                                    "pouvez continuer : avant d'enregistrer une sous-section, chaque fenêtre de saisie "
                                    "vérifie que l'autre ne l'a pas modifiée entre-temps."));
}

void MainWindow::build_menu()
{
    struct Entry {
        const char* name;
        const char* text; // nullptr: a separator
    };
    struct Menu {
        const char* name;
        const char* text;
        std::initializer_list<Entry> items;
    };
    // The one table of the menu: each item's name, by which its area wires it, and its text
    // with its Alt+letter ("&"), unique within its menu.
    const Menu menus[] = {
        {"mnutt",
         "&Traitement",
         {{"mnusais", "Saisie &compta. retraitée"},
          {"mnudr", "Saisie &Données complémentaires"},
          {"mnubalance", "Importer la &balance…"},
          {"mnut1", nullptr},
          {"mnumktab", "&Elaboration des tableaux"},
          {"mnut2", nullptr},
          {"mnueffmed", "Tableau des Eff. &médicaux"},
          {"mnueffnmed", "Tableaux des Eff. &non médicaux"}}},
        {"mnutab",
         "T&ableaux",
         {{"mnucontroles", "&Contrôles…"},
          {"mnucomparaison", "Co&mparaison avec l'année précédente"},
          {"mnureferentiel", "Charger un &référentiel…"},
          {"mnubord", "Tableau de &bord"}}},
        {"mnucnf",
         "&Configuration",
         {{"mnucfgg", "Configuration &générale"}, {"mnudecoup", "&Découpage"}, {"mnuimport", "&Importer une base Access…"}}},
        {"mnuexp1",
         "&Export",
         {{"mnuexp", "&Exporter la base"},
          {"mnurestore", "&Restaurer une sauvegarde…"},
          {"mnuexp2", nullptr},
          {"mnudossier", "&Ouvrir le dossier de travail"}}},
        {"mnuquit", "&Quitter", {{"mnuq", "&Quitter"}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.text));
        menu->setObjectName(QString::fromLatin1(m.name));
        for (const Entry& e : m.items) {
            QAction* action = e.text ? menu->addAction(QString::fromUtf8(e.text)) : menu->addSeparator();
            action->setObjectName(QString::fromLatin1(e.name));
            if (e.text)
                action->setEnabled(false);
        }
    }
    // The folder of the database and of every generated file, in the file manager.
    connect_item(QStringLiteral("mnudossier"), [this] { open_working_folder(m_state, m_ui); });
    // "Quitter" ends at once, without asking and without saving what open windows hold.
    connect_item(QStringLiteral("mnuq"), [] { QApplication::exit(0); });
}

QAction* MainWindow::item(const QString& name) const
{
    // The search is recursive, which it needs to be: the actions belong to the menus, not directly
    // to the window. A menu's own name, such as mnutt, gives nullptr because it is set on a QMenu.
    return findChild<QAction*>(name);
}

void MainWindow::connect_item(const QString& name, std::function<void()> handler)
{
    QAction* action = item(name);
    // A name missing from the menu's table is a programming fault: it would leave an item dead.
    if (!action)
        qFatal("no menu item named %s", qPrintable(name));
    action->setEnabled(true);
    // A database replaced since it was opened (a restore in another window) is reopened first.
    const bool quits = name == QLatin1String("mnuq");
    connect(action, &QAction::triggered, this, [this, quits, handler = std::move(handler)] {
        if (quits || reopen_if_replaced(m_state, m_ui))
            handler();
    });
}

} // namespace tolka
