#pragma once
// TTools, the main window: the page control with its four pages, the status
// bar, the pop-up menu of web links and the record open on each editing page.
//
// Each page keeps its controls, handlers and bindings in its own block below
// and builds itself in its own source file (build<Page>Page). Controls are
// public members named, and objectName'd, after the form's controls. Every
// handler is connected through connectGuarded, so an error in a handler ends
// it and shows in the standard error box.

#include "app/Guard.h"
#include "platform/Progress.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

struct Mob;
struct Spawn;
struct Item_t;
class TItem;

// The five addresses of the pop-up menu; settings of the editor.
struct WebLinks {
    QString releases;
    QString suggestions;
    QString questions;
    QString report;
    QString website;

    // Reads them from the user's settings file, writing the defaults for the
    // ones missing so the file shows every key that can be changed.
    static WebLinks fromSettings();
};

class TTools : public QMainWindow {
    Q_OBJECT

public:
    explicit TTools(QWidget* parent = nullptr);
    ~TTools() override;

    // Connects a signal to a handler of this window through the guard.
    template <typename Sender, typename Signal>
    void connectGuarded(Sender* sender, Signal signal, void (TTools::*handler)())
    {
        ulv::connectGuarded(sender, signal, this, [this, handler]() { (this->*handler)(); });
    }
    // A button's click to a handler.
    void connectGuarded(QAbstractButton* button, void (TTools::*handler)())
    {
        connectGuarded(button, &QAbstractButton::clicked, handler);
    }
    // A button's click to a handler shared by several buttons, which gets the
    // clicked button (and reads its "Tag" property).
    void connectGuarded(QAbstractButton* button, void (TTools::*handler)(QObject* sender))
    {
        ulv::connectGuarded(button, &QAbstractButton::clicked, this,
                            [this, handler, button]() { (this->*handler)(button); });
    }
    // A double click anywhere in a list box, below its last row too, to a
    // handler (which acts on the selected row), through the guard.
    void connectDoubleClick(QListWidget* listBox, void (TTools::*handler)());
    // Shows PopupMenu1 on a right click on `widget` (and on every child
    // without a context menu of its own).
    void attachPopup(QWidget* widget);
    // The first selected row of a list box, counting from the top; -1 when
    // no row is selected.
    static int selectedRow(const QListWidget* listBox);

    // ===== Frame (app/Unit1.cpp) =====================================
    QTabWidget* PageControl1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr; // the web site's address
    QLabel* StatusPanel2 = nullptr; // the call to the forum
    QMenu* PopupMenu1 = nullptr;
    QAction* Releases1 = nullptr;
    QAction* Sugestes1 = nullptr;
    QAction* Duvidas1 = nullptr;
    QAction* report = nullptr;
    QAction* WebSite1 = nullptr;

    void Releases1Click();
    void Sugestes1Click();
    void Duvidas1Click();
    void reportClick();
    void WebSite1Click();

    WebLinks links;
    // Shows an address in the desktop's browser; tests replace it.
    std::function<void(const QUrl&)> openAddress;

    // The record open on each editing page, or null. The stores own them.
    Mob* currentMob = nullptr;
    Spawn* currentSpawn = nullptr;
    Item_t* currentItem = nullptr;

    // The item-slot dialog, created hidden with the window.
    TItem* Item = nullptr;

private:
    void buildFrame();
    void buildStatusBar();
    void buildPopupMenu();

public:
    // ===== Page "Criaturas" (ui/CreaturePage.cpp) =====================
    QWidget* CreaturePage = nullptr;

    // List group "Lista de criaturas" and its actions
    QGroupBox* Box_MobList = nullptr;
    QLineEdit* SearchMob = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* SaveMob = nullptr;
    QPushButton* SaveAllMobs = nullptr;
    QPushButton* DeleteMob = nullptr;
    QPushButton* NewMob = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* NameOnUseMob = nullptr;
    QLabel* Label62 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button29 = nullptr;

    void Button29Click();      // Load
    void Button1Click();       // Procurar
    void ListBox1DblClick();   // open
    void NewMobClick();        // Novo / Criar
    void DeleteMobClick();
    void SaveMobClick();
    void SaveAllMobsClick();

    // Group "Informações"
    QGroupBox* Box_Info = nullptr;
    QPushButton* MobID = nullptr;
    QLineEdit* EditMobName = nullptr;
    QLineEdit* EditMobRace = nullptr;
    QLineEdit* EditMobMerchant = nullptr;
    QLineEdit* EditMobclassid = nullptr;
    QLineEdit* EditMobQuest = nullptr;
    QLineEdit* EditMobGold = nullptr;
    QLineEdit* EditMob_Exp = nullptr;
    QLineEdit* EditMobSavePosX = nullptr;
    QLineEdit* EditMobSavePosY = nullptr;

    // Group "Combate" with its inner groups
    QGroupBox* Box_Combat = nullptr;
    QLineEdit* EditMobclassid2 = nullptr;
    QLineEdit* EditMobLevel = nullptr;
    QLineEdit* EditMobDefense = nullptr;
    QLineEdit* EditMobDamage = nullptr;
    QLineEdit* EditMobATTSPEED = nullptr;
    QLineEdit* EditMobRUNSPEED = nullptr;
    QLineEdit* EditMobSAVEMANA = nullptr;
    QLineEdit* EditMobRegenHP = nullptr;
    QLineEdit* EditMobRegenMP = nullptr;
    QLineEdit* EditMobHP = nullptr;
    QLineEdit* EditMobMaxHP = nullptr;
    QLineEdit* EditMobMP = nullptr;
    QLineEdit* EditMobMaxMP = nullptr;
    QGroupBox* Box_Resist = nullptr;
    QLineEdit* EditMobResist1 = nullptr;
    QLineEdit* EditMobResist2 = nullptr;
    QLineEdit* EditMobResist3 = nullptr;
    QLineEdit* EditMobResist4 = nullptr;
    QGroupBox* Box_Skills = nullptr;
    QLineEdit* EditMobRegister1 = nullptr;
    QLineEdit* EditMobRegister2 = nullptr;
    QLineEdit* EditMobRegister3 = nullptr;
    QLineEdit* EditMobRegister4 = nullptr;
    QGroupBox* Box_Conditions = nullptr; // bound to nothing
    QLineEdit* Edit36 = nullptr;
    QLineEdit* Edit38 = nullptr;
    QLineEdit* Edit37 = nullptr;
    QLineEdit* Edit39 = nullptr;

    // Group "Pontos"
    QGroupBox* Box_Points = nullptr;
    QLineEdit* EditMobStr = nullptr;
    QLineEdit* EditMobInt = nullptr;
    QLineEdit* EditMobDex = nullptr;
    QLineEdit* EditMobCon = nullptr;
    QLineEdit* EditMobHabilityBonus = nullptr;
    QLineEdit* EditMobSpecial1 = nullptr;
    QLineEdit* EditMobSpecial2 = nullptr;
    QLineEdit* EditMobSpecial3 = nullptr;
    QLineEdit* EditMobSpecial4 = nullptr;
    QLineEdit* EditMobMasterBonus = nullptr;
    QLineEdit* EditMobLearn = nullptr;
    QLineEdit* EditMobSkillBonus = nullptr;

    // Group "Inventario": tabs "Drop" (eight drop tabs) and "Shop"
    QGroupBox* Box_Inventory = nullptr;
    QTabWidget* InventoryPages = nullptr;
    QTabWidget* DropPages = nullptr;
    std::array<QGroupBox*, 8> DropBoxes{};  // Box_Drop_lvl_0_Armor .. Box_Drop_Special
    std::array<QPushButton*, 64> Invent{};  // Invent[k] is Invent_<k+1>, Tag k

    // Group "Equipamentos"
    QGroupBox* Box_Equip = nullptr;
    std::array<QPushButton*, 15> Equip{};   // Equip[k] is Equip_<k+1>, Tag k

    void MobIDClick(QObject* sender);
    void EquipClick(QObject* sender);
    void InventClick(QObject* sender);

    // Record <-> page
    void showMob(const Mob& record);
    void readMob(Mob& record);
    void clearMobPage();

private:
    void buildCreaturePage();
    void buildMobList();
    void buildMobInfo();
    void buildMobCombat();
    void buildMobPoints();
    void buildMobInventory();
    void buildMobEquip();
    // Makes `record` the open creature. When that is another record, the
    // item-slot dialog drops its edit first, so it never writes into a record
    // that is gone or no longer open.
    void setCurrentMob(Mob* record);

public:
    // ===== Page "Spawns" (ui/SpawnPage.cpp) ===========================
    QWidget* SpawnPage = nullptr;

    // List group "Lista de Spawns": search tabs (no behaviour), actions, list
    QGroupBox* Box_SpawnList = nullptr;
    QTabWidget* SpawnSearchPages = nullptr;
    QLineEdit* SearchSpawnId = nullptr;
    QLineEdit* SearchSpawnX = nullptr;
    QLineEdit* SearchSpawnY = nullptr;
    QLineEdit* SearchSpawnLeader = nullptr;
    QLineEdit* SearchSpawnFollower = nullptr;
    std::array<QPushButton*, 4> SearchSpawnButtons{}; // "procurar" of each tab
    QPushButton* SaveSpawn = nullptr;
    QPushButton* ClearSpawn = nullptr;
    QPushButton* Confirm = nullptr;
    QPushButton* NewSpawn = nullptr;
    QListWidget* ListBoxSpawn = nullptr;
    QLabel* Label74 = nullptr;
    QPushButton* LoaderSpawn = nullptr;

    void LoaderSpawnClick();
    void ListBoxSpawnDblClick();
    void ConfirmClick();
    void NewSpawnClick();
    void SaveSpawnClick();
    void ClearSpawnClick();

    // Group "informações"
    QGroupBox* Box_SpawnInfo = nullptr;
    QLineEdit *EditMinuteGenerate = nullptr, *EditMaxNumMob = nullptr;
    QLineEdit *EditMinGroup = nullptr, *EditMaxGroup = nullptr;
    QLineEdit *EditFormation = nullptr, *EditRouteType = nullptr;
    QLineEdit *EditLeader = nullptr, *EditFollower = nullptr;

    // Group "Ações": the messages of a fight, a flight and a death ...
    QGroupBox* Box_SpawnActions = nullptr;
    QTabWidget* SpawnMessagePages = nullptr;
    QLineEdit *EditFightAction1 = nullptr, *EditFightAction2 = nullptr;
    QLineEdit *EditFightAction3 = nullptr, *EditFightAction4 = nullptr;
    QLineEdit *EditFleeAction1 = nullptr, *EditFleeAction2 = nullptr;
    QLineEdit *EditFleeAction3 = nullptr, *EditFleeAction4 = nullptr;
    QLineEdit *EditDieAction1 = nullptr, *EditDieAction2 = nullptr;
    QLineEdit *EditDieAction3 = nullptr, *EditDieAction4 = nullptr;
    // ... and the five route points, one tab each
    QTabWidget* RoutePages = nullptr;
    QLineEdit *EditStartX = nullptr, *EditStartY = nullptr, *EditStartRange = nullptr;
    QLineEdit *EditStartWait = nullptr, *EditStartAction = nullptr;
    QLineEdit *EditSegment1X = nullptr, *EditSegment1Y = nullptr, *EditSegment1Range = nullptr;
    QLineEdit *EditSegment1Wait = nullptr, *EditSegment1Action = nullptr;
    QLineEdit *EditSegment2X = nullptr, *EditSegment2Y = nullptr, *EditSegment2Range = nullptr;
    QLineEdit *EditSegment2Wait = nullptr, *EditSegment2Action = nullptr;
    QLineEdit *EditSegment3X = nullptr, *EditSegment3Y = nullptr, *EditSegment3Range = nullptr;
    QLineEdit *EditSegment3Wait = nullptr, *EditSegment3Action = nullptr;
    QLineEdit *EditDestX = nullptr, *EditDestY = nullptr, *EditDestRange = nullptr;
    QLineEdit *EditDestWait = nullptr, *EditDestAction = nullptr;

    // Record <-> page, and the list from the store
    void showSpawn(const Spawn& record);
    void readSpawn(Spawn& record);
    void clearSpawnPage();
    void refillSpawnList();

private:
    void buildSpawnPage();
    void buildSpawnList();
    void buildSpawnInfo();
    void buildSpawnActions();

public:
    // ===== Page "Itemlist" (ui/ItemPage.cpp) ==========================
    QWidget* ItemPage = nullptr;

    // List group "Lista dos Itens"
    QGroupBox* item_GroupBox9 = nullptr;
    QLineEdit* item_Editfind = nullptr;       // no behaviour
    QPushButton* item_findButton = nullptr;   // no behaviour
    QPushButton* item_SaveItem = nullptr;     // Confirmar
    QPushButton* item_ClearItem = nullptr;    // Limpar
    QPushButton* item_SaveItemList = nullptr; // Salvar
    QPushButton* item_NewItem = nullptr;      // no behaviour
    QListWidget* item_ListBox = nullptr;      // row i is the record under key i
    QLabel* item_LabelStatusLoader = nullptr;
    QPushButton* item_LoaderItemList = nullptr;

    // Group "Item" and its unnamed field box
    QGroupBox* item_GroupBox21 = nullptr;
    QGroupBox* item_GroupBox24 = nullptr;
    QLineEdit* item_name = nullptr;
    QLineEdit* item_meshid = nullptr;
    QLineEdit* item_transform = nullptr;
    QLineEdit* item_gold = nullptr;
    QComboBox* item_Type_ComboBox1 = nullptr;
    QComboBox* item_Effect_ComboBox1 = nullptr;
    QGroupBox* item_GroupBox26 = nullptr;     // Requerimentos
    QLineEdit* item_req_lvl = nullptr;
    QLineEdit* item_req_str = nullptr;
    QLineEdit* item_req_int = nullptr;
    QLineEdit* item_req_dex = nullptr;
    QLineEdit* item_req_cons = nullptr;
    QGroupBox* item_GroupBox27 = nullptr;     // Uso por classe, no behaviour
    std::array<QCheckBox*, 4> item_class{};   // item_class[k] is item_class_<k>

    // Group "Lista de adicionamentos"
    QGroupBox* item_GroupBox22 = nullptr;
    QListWidget* item_ListBoxAdds = nullptr;  // row k is the k-th add in name order
    QGroupBox* GroupBox22 = nullptr;          // Modificar
    QLabel* item_Label77 = nullptr;
    QLineEdit* item_Mvalue = nullptr;
    QPushButton* Button6 = nullptr;           // Confirmar
    QPushButton* item_deleteAdd = nullptr;
    QGroupBox* GroupBox21 = nullptr;          // Adicionar
    QComboBox* item_addslist_ComboBox1 = nullptr;
    QLineEdit* item_Avalue = nullptr;
    QPushButton* item_insertAdd = nullptr;

    // Group "Equipamentos": one on/off button per bit of posMask
    QGroupBox* GroupBox9 = nullptr;
    std::array<QPushButton*, 15> item_pos_BitBtn{}; // [t-1] is item_pos_BitBtn0<t>, Tag t
    QLabel* item_posLabel77 = nullptr;
    QCheckBox* CheckBox1 = nullptr;           // no behaviour

    // The input/output box that chooses and loads the list file
    QGroupBox* Itemlist_Conf_IOBox = nullptr;
    QGroupBox* GroupBox33 = nullptr;          // Version
    QRadioButton* item_IO_Radio6xx = nullptr;
    QRadioButton* item_IO_Radio7xx = nullptr;
    QRadioButton* item_IO_Radio8xx = nullptr;
    QGroupBox* GroupBox34 = nullptr;          // Struct
    QRadioButton* item_IO_RadioCsv = nullptr;
    QRadioButton* item_IO_RadioBin = nullptr;
    QRadioButton* item_IO_RadioXml = nullptr;
    QLineEdit* item_IO_EditDir = nullptr;
    QToolButton* item_IO_ButtonDir = nullptr; // chooses the file that item_IO_EditDir names
    QPushButton* item_IO_ButtonOk = nullptr;
    QPushButton* item_IO_ButtonCancel = nullptr;

    // True until the effect names have been read once with success.
    bool effectsPending = true;

    void item_LoaderItemListClick();
    void item_IO_ButtonOkClick();
    void item_IO_ButtonCancelClick();
    void item_IO_ButtonDirClick();
    // Asks for the item list file, starting at `start`; empty when the user
    // gives up. Tests replace it.
    std::function<QString(const QString& start)> chooseListFile;
    void item_ListBoxDblClick();
    void item_SaveItemClick();         // Confirmar
    void item_ClearItemClick();        // Limpar
    void item_SaveItemListClick();     // Salvar
    void item_ListBoxAddsDblClick();
    void item_deleteAddClick();
    void Button6Click();               // Confirmar under Modificar
    void item_insertAddClick();
    void item_pos_BitBtn01Click(QObject* sender); // all fifteen position buttons

    // Record <-> page
    void showItem(const Item_t& record);
    void readItem(Item_t& record);
    void clearItemPage();
    // `progress` hears from a refill of millions of rows between batches.
    void refillItemList(const ulv::Progress& progress = {});
    void refreshAddsList(const Item_t& record);
    // The position button of a tag 1..15, or null.
    QPushButton* positionButton(int tag) const;

private:
    void buildItemPage();
    void buildItemList();
    void buildItemFields();
    void buildItemAdds();
    void buildItemPositions();
    void buildItemIOBox();
    // Turns every position button on or off after `mask` and shows it.
    void showPositions(int mask);

public:
    // ===== Page "SkillList" (app/SkillListPage.cpp) ===================
    QWidget* SkillListPage = nullptr;
    QGroupBox* GroupBox25 = nullptr;
    QListWidget* ListBox4 = nullptr;
    QPushButton* Button14 = nullptr;
    QLabel* Label89 = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button17 = nullptr;
    QPushButton* Button19 = nullptr;
    QGroupBox* SkillList_Conf_IOBox = nullptr;
    QGroupBox* GroupBox24 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QGroupBox* GroupBox26 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QPushButton* Button7 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLabel* Label84 = nullptr;
    QGroupBox* GroupBox28 = nullptr;

private:
    void buildSkillListPage();
};
