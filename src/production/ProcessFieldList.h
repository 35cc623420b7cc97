#pragma once

// The process data record, declared once: every field of a product's process
// sheet (Bas_产品工艺子表) and of an order's copy of it (Pro_生产单工艺子表),
// with where it is shown, how it is edited and which column holds it in each
// table. The schema (Schema.cpp, built into core), the record's store and the
// editor widget all read this one list; it is plain data so that the schema
// can include it without linking the production module.

#include <cstddef>

namespace tarvik::process {

// Where a field is shown: page 1 of the sheet window next to the product,
// the two process pages, the order windows' "生产工序信息" page, or nowhere.
enum class Page : unsigned char { Product, FilmPrint, LaminateSlitBag, OrderNotes, Hidden };

enum class Editor : unsigned char {
    Text,     // one line, at most `width`
    Memo,     // several lines, at most `width`; Enter stays in it
    Number,   // typed number kept as text, shown as `format`
    Computed, // read-only number the editor computes
    Check,    // flag
    Radio,    // flag, one of the radio fields that follow each other on one row
};

enum class Pick : unsigned char {
    None,
    Dictionary,       // a double-click picks the dictionary's value
    DictionaryAppend, // each dictionary pick appends a blank and the name
    Material,         // a double-click takes a material's description
};

struct FieldDef {
    const char16_t* column;      // column of the order copy; also the field's key
    const char16_t* sheetColumn; // column of the sheet; nullptr: the field is the order's alone
    Page page;
    const char16_t* group;       // caption of its group box; u"" on page 1
    const char16_t* caption;     // text before the editor (or the check boxes of a row)
    const char16_t* label;       // text of a check box or radio button; u"" otherwise
    Editor editor;
    int width;                   // maximum length of the text (the column's width)
    Pick pick = Pick::None;
    const char16_t* dictionary = u""; // data dictionary category of the pick
    const char16_t* suffix = u"";     // unit after the editor
    bool sameRow = false;             // continues the row of the field before it
    bool defaultOn = false;           // a radio button chosen in a new record
    const char16_t* format = u"";     // Number and Computed: decimals shown, "##0.000"
};

inline constexpr char16_t kFilm[] = u"吹膜工艺";
inline constexpr char16_t kPlate[] = u"版棍信息";
inline constexpr char16_t kPrint[] = u"印刷工艺";
inline constexpr char16_t kLaminate[] = u"复合工艺";
inline constexpr char16_t kSlit[] = u"分切工艺";
inline constexpr char16_t kBag[] = u"制袋工艺";
inline constexpr char16_t kColours[] = u"颜色信息设置";
inline constexpr char16_t kPacking[] = u"包装要求设置";

using P = Page;
using E = Editor;

// clang-format off
inline constexpr FieldDef kFields[] = {
    // Page 1, beside the product.
    {u"材质", u"材质", P::Product, u"", u"材 料", u"", E::Text, 50, Pick::DictionaryAppend, u"材料信息设置"},
    {u"用料规格", u"材料规格", P::Product, u"", u"用料规格", u"", E::Text, 50},
    {u"电晕处理方式", u"电晕处理方式", P::Product, u"", u"电晕方式", u"", E::Text, 30, Pick::DictionaryAppend, u"电晕方式设置"},
    {u"印刷", u"印刷", P::Product, u"", u"", u"印刷工艺", E::Check, 0},
    {u"烫边", u"烫边", P::Product, u"", u"", u"涂布工艺", E::Check, 0, Pick::None, u"", u"", true},
    {u"复合", u"复合", P::Product, u"", u"", u"复合工艺", E::Check, 0, Pick::None, u"", u"", true},
    {u"分切", u"分切", P::Product, u"", u"", u"分切工艺", E::Check, 0, Pick::None, u"", u"", true},
    {u"制袋", u"制袋", P::Product, u"", u"", u"制袋工艺", E::Check, 0, Pick::None, u"", u"", true},

    // 吹膜工艺
    {u"吹膜厚度", u"吹膜厚度", P::FilmPrint, kFilm, u"吹膜厚度", u"", E::Text, 50},
    {u"吹膜总宽度", u"吹膜总宽度", P::FilmPrint, kFilm, u"宽度", u"", E::Text, 50},
    {u"吹膜类型_筒膜", u"吹膜类型_筒膜", P::FilmPrint, kFilm, u"吹膜类型", u"筒膜", E::Radio, 0, Pick::None, u"", u"", false, true},
    {u"吹膜类型_单张", u"吹膜类型_单张", P::FilmPrint, kFilm, u"", u"单张", E::Radio, 0, Pick::None, u"", u"", true},
    {u"吹膜规格", u"吹膜规格", P::FilmPrint, kFilm, u"克重要求", u"", E::Text, 50},
    {u"胶料配方", u"胶料配方", P::FilmPrint, kFilm, u"胶粒配方", u"", E::Text, 100, Pick::Dictionary, u"胶粒配方设置"},
    {u"吹膜机号", u"吹膜机号", P::FilmPrint, kFilm, u"机号", u"", E::Text, 20, Pick::Dictionary, u"生产机台设置"},
    {u"每卷净重", u"每卷净重", P::FilmPrint, kFilm, u"每卷净重", u"", E::Number, 20, Pick::None, u"", u"KG", false, false, u"##0.000"},
    {u"每千转重量", nullptr, P::FilmPrint, kFilm, u"转数", u"", E::Number, 20, Pick::None, u"", u"转", false, false, u"##0.###"},
    {u"生产卷数", nullptr, P::FilmPrint, kFilm, u"卷数", u"", E::Number, 20, Pick::None, u"", u"", true, false, u"##0.###"},
    {u"合计净重", nullptr, P::FilmPrint, kFilm, u"合计净重", u"", E::Computed, 20, Pick::None, u"", u"KG", true, false, u"##0.000"},
    {u"吹膜备注", u"吹膜备注", P::FilmPrint, kFilm, u"备注", u"", E::Memo, 200},

    // 版棍信息
    {u"版号", u"版号", P::FilmPrint, kPlate, u"版棍编号", u"", E::Text, 30, Pick::Material},
    {u"版棍位置", u"版棍位置", P::FilmPrint, kPlate, u"存放位置", u"", E::Text, 30},
    {u"版长", u"版长", P::FilmPrint, kPlate, u"版长", u"", E::Text, 30, Pick::None, u"", u"mm"},
    {u"圆周", u"圆周", P::FilmPrint, kPlate, u"圆周长", u"", E::Text, 30, Pick::None, u"", u"mm", true},
    {u"色数", u"色数", P::FilmPrint, kPlate, u"版棍数量：", u"", E::Text, 30, Pick::None, u"", u"色"},
    {u"只数", u"只数", P::FilmPrint, kPlate, u"", u"", E::Text, 30, Pick::None, u"", u"只；共", true},
    {u"版棍数量", u"版棍数量", P::FilmPrint, kPlate, u"", u"", E::Text, 30, Pick::None, u"", u"只", true},
    {u"横向拼数", u"横向拼数", P::FilmPrint, kPlate, u"膜数： 横向", u"", E::Text, 30, Pick::None, u"", u"拼*周向"},
    {u"周向连数", u"周向连数", P::FilmPrint, kPlate, u"", u"", E::Text, 30, Pick::None, u"", u"连", true},
    {u"版棍备注", u"版棍备注", P::FilmPrint, kPlate, u"公用版棍", u"", E::Memo, 200},
    {u"版厂", u"版厂", P::FilmPrint, kPlate, u"制版厂商", u"", E::Text, 30},

    // 印刷工艺
    {u"表印", u"表印", P::FilmPrint, kPrint, u"印刷方式", u"表印", E::Check, 0},
    {u"里印", u"里印", P::FilmPrint, kPrint, u"", u"里印", E::Check, 0, Pick::None, u"", u"", true},
    {u"电晕处理面", u"电晕处理面", P::FilmPrint, kPrint, u"印刷面", u"电晕处理面", E::Check, 0},
    {u"热封面", u"热封面", P::FilmPrint, kPrint, u"", u"热封面", E::Check, 0, Pick::None, u"", u"", true},
    {u"K涂布面", u"K涂布面", P::FilmPrint, kPrint, u"", u"K涂布面", E::Check, 0, Pick::None, u"", u"", true},
    {u"印刷面_其他", u"印刷面_其他", P::FilmPrint, kPrint, u"其他", u"", E::Text, 30, Pick::None, u"", u"", true},
    {u"版棍颜色0", u"版棍颜色0", P::FilmPrint, kPrint, u"颜色1", u"", E::Text, 20, Pick::Dictionary, kColours},
    {u"版棍颜色1", u"版棍颜色1", P::FilmPrint, kPrint, u"颜色2", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色2", u"版棍颜色2", P::FilmPrint, kPrint, u"颜色3", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色3", u"版棍颜色3", P::FilmPrint, kPrint, u"颜色4", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色4", u"版棍颜色4", P::FilmPrint, kPrint, u"颜色5", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色5", u"版棍颜色5", P::FilmPrint, kPrint, u"颜色6", u"", E::Text, 20, Pick::Dictionary, kColours},
    {u"版棍颜色6", u"版棍颜色6", P::FilmPrint, kPrint, u"颜色7", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色7", u"版棍颜色7", P::FilmPrint, kPrint, u"颜色8", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色8", u"版棍颜色8", P::FilmPrint, kPrint, u"颜色9", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"版棍颜色9", u"版棍颜色9", P::FilmPrint, kPrint, u"颜色10", u"", E::Text, 20, Pick::Dictionary, kColours, u"", true},
    {u"装版要求_袋顶", u"装版要求_袋顶", P::FilmPrint, kPrint, u"卷出方向", u"头出", E::Check, 0},
    {u"装版要求_袋脚", u"装版要求_袋脚", P::FilmPrint, kPrint, u"", u"底出", E::Check, 0, Pick::None, u"", u"", true},
    {u"胶印备注", u"胶印备注", P::FilmPrint, kPrint, u"备注", u"", E::Memo, 200},

    // 复合工艺
    {u"复合方式", u"复合方式", P::LaminateSlitBag, kLaminate, u"复合方式", u"", E::Text, 30, Pick::Dictionary, u"复合方式设置"},
    {u"网辊规格", u"网辊规格", P::LaminateSlitBag, kLaminate, u"网辊", u"", E::Text, 50, Pick::Material},
    {u"切袋_补片规格", u"切袋_补片规格", P::LaminateSlitBag, kLaminate, u"胶辊规格", u"", E::Text, 30, Pick::Material},
    {u"卷出方向_头出", u"卷出方向_头出", P::LaminateSlitBag, kLaminate, u"卷出方向", u"头出", E::Check, 0},
    {u"卷出方向_底出", u"卷出方向_底出", P::LaminateSlitBag, kLaminate, u"", u"底出", E::Check, 0, Pick::None, u"", u"", true},
    {u"工作浓度", u"工作浓度", P::LaminateSlitBag, kLaminate, u"工作浓度", u"", E::Text, 30, Pick::None, u"", u"g/m2", true},
    {u"主剂", u"主剂", P::LaminateSlitBag, kLaminate, u"建议配比： 主剂", u"", E::Text, 30, Pick::None, u"", u"Kg"},
    {u"固化剂", u"固化剂", P::LaminateSlitBag, kLaminate, u"固化剂", u"", E::Text, 30, Pick::None, u"", u"Kg", true},
    {u"溶剂", u"溶剂", P::LaminateSlitBag, kLaminate, u"溶剂", u"", E::Text, 30, Pick::None, u"", u"Kg", true},
    {u"熟化时间", u"熟化时间", P::LaminateSlitBag, kLaminate, u"熟化时间：≥", u"", E::Text, 20, Pick::None, u"", u"小时"},
    {u"熟化温度", u"熟化温度", P::LaminateSlitBag, kLaminate, u"温度：", u"", E::Text, 20, Pick::None, u"", u"℃", true},
    {u"切袋封口位置", u"切袋封口位置", P::LaminateSlitBag, kLaminate, u"主剂：", u"", E::Text, 50, Pick::Material},
    {u"切袋_色位距", u"切袋_色位距", P::LaminateSlitBag, kLaminate, u"固化剂：", u"", E::Text, 50, Pick::Material, u"", u"", true},
    {u"切袋_止口", u"切袋_止口", P::LaminateSlitBag, kLaminate, u"溶剂：", u"", E::Text, 50, Pick::Material, u"", u"", true},
    {u"复合备注", u"复合备注", P::LaminateSlitBag, kLaminate, u"备注", u"", E::Memo, 200},

    // 分切工艺
    {u"分切_拼数", u"分切_拼数", P::LaminateSlitBag, kSlit, u"分切规格：", u"", E::Text, 30, Pick::None, u"", u"拼*宽度"},
    {u"分切_宽度", u"分切_宽度", P::LaminateSlitBag, kSlit, u"", u"", E::Text, 30, Pick::None, u"", u"mm", true},
    {u"分切_长度", u"分切_长度", P::LaminateSlitBag, kSlit, u"*长度", u"", E::Text, 30, Pick::None, u"", u"m", true},
    {u"分切_电眼左", u"分切_电眼左", P::LaminateSlitBag, kSlit, u"卷出方向", u"头出", E::Radio, 0},
    {u"分切_电眼右", u"分切_电眼右", P::LaminateSlitBag, kSlit, u"", u"底出", E::Radio, 0, Pick::None, u"", u"", true},
    {u"分切_包装要求", u"分切_包装要求", P::LaminateSlitBag, kSlit, u"包装要求", u"", E::Text, 30, Pick::Dictionary, kPacking},
    {u"分切_称重", u"分切_称重", P::LaminateSlitBag, kSlit, u"", u"称重", E::Check, 0},
    {u"分切_定重", u"分切_定重", P::LaminateSlitBag, kSlit, u"", u"定重", E::Check, 0, Pick::None, u"", u"", true},
    {u"分切_每卷重量", u"分切_每卷重量", P::LaminateSlitBag, kSlit, u"", u"", E::Text, 30, Pick::None, u"", u"Kg/卷", true},
    {u"分切备注", u"分切备注", P::LaminateSlitBag, kSlit, u"备注", u"", E::Memo, 200},

    // 制袋工艺
    {u"制袋类型", u"制袋类型", P::LaminateSlitBag, kBag, u"制袋类型", u"", E::Text, 30, Pick::Dictionary, u"制袋类型设置"},
    {u"切袋_补片全", u"切袋_补片全", P::LaminateSlitBag, kBag, u"开口方向", u"短边开口", E::Radio, 0},
    {u"切袋_补片半", u"切袋_补片半", P::LaminateSlitBag, kBag, u"", u"长边开口", E::Radio, 0, Pick::None, u"", u"", true},
    {u"切袋_手抽孔形", u"切袋_手抽孔形", P::LaminateSlitBag, kBag, u"辅料", u"", E::Text, 30, Pick::Material},
    {u"切袋_啤耳色", u"切袋_啤耳色", P::LaminateSlitBag, kBag, u"数量", u"", E::Text, 30, Pick::None, u"", u"", true},
    {u"上封", u"上封", P::LaminateSlitBag, kBag, u"上封", u"", E::Text, 30, Pick::None, u"", u"mm"},
    {u"下封", u"下封", P::LaminateSlitBag, kBag, u"下封", u"", E::Text, 30, Pick::None, u"", u"mm", true},
    {u"边封", u"边封", P::LaminateSlitBag, kBag, u"边封", u"", E::Text, 30, Pick::None, u"", u"mm", true},
    {u"背封", u"背封", P::LaminateSlitBag, kBag, u"背封", u"", E::Text, 30, Pick::None, u"", u"mm"},
    {u"折边深度", u"折边深度", P::LaminateSlitBag, kBag, u"折边或插底", u"", E::Text, 30, Pick::None, u"", u"mm", true},
    {u"提把手", u"提把手", P::LaminateSlitBag, kBag, u"要求", u"提把手", E::Check, 0},
    {u"易撕口", u"易撕口", P::LaminateSlitBag, kBag, u"", u"易撕口", E::Check, 0, Pick::None, u"", u"", true},
    {u"挂孔", u"挂孔", P::LaminateSlitBag, kBag, u"", u"挂孔", E::Check, 0, Pick::None, u"", u"", true},
    {u"透气孔", u"透气孔", P::LaminateSlitBag, kBag, u"", u"透气孔", E::Check, 0, Pick::None, u"", u"", true},
    {u"风琴", u"风琴", P::LaminateSlitBag, kBag, u"", u"飞机孔", E::Check, 0, Pick::None, u"", u"", true},
    {u"带胶条", u"带胶条", P::LaminateSlitBag, kBag, u"", u"自粘带", E::Check, 0, Pick::None, u"", u"", true},
    {u"制袋_说明", u"制袋_说明", P::LaminateSlitBag, kBag, u"说明", u"", E::Text, 30},
    {u"制袋_包装要求", u"制袋_包装要求", P::LaminateSlitBag, kBag, u"包装要求", u"", E::Text, 30, Pick::Dictionary, kPacking, u"", true},
    {u"切袋_手抽距", u"切袋_手抽距", P::LaminateSlitBag, kBag, u"纸箱", u"", E::Text, 12, Pick::Material},
    {u"制袋_包装数量", u"制袋_包装数量", P::LaminateSlitBag, kBag, u"装箱数量", u"", E::Text, 30, Pick::None, u"", u"", true},
    {u"切袋_备注", u"切袋_备注", P::LaminateSlitBag, kBag, u"备注", u"", E::Memo, 200},

    // The order windows' notes for the shop floor; order entry takes them
    // from the sheet, whose windows do not show them.
    {u"印刷注意事项", u"印刷注意事项", P::OrderNotes, u"", u"注意事项", u"", E::Memo, 200},
    // Kept with the order, shown nowhere.
    {u"印刷机号", nullptr, P::Hidden, u"", u"", u"", E::Text, 50},
    {u"生产数量", nullptr, P::Hidden, u"", u"", u"", E::Text, 30},
    {u"预计卷数", nullptr, P::Hidden, u"", u"", u"", E::Text, 30},
    {u"印刷长度", nullptr, P::Hidden, u"", u"", u"", E::Text, 30},
    {u"电眼间距", nullptr, P::Hidden, u"", u"", u"", E::Text, 30},
};
// clang-format on

inline constexpr std::size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);

constexpr bool isFlag(const FieldDef& f) { return f.editor == Editor::Check || f.editor == Editor::Radio; }

} // namespace tarvik::process
