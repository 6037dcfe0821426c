// Lays out a demo workspace for a first run without Steam: a program folder with an indexed table and a
// settings file, and a Workshop folder of a dozen items, each with a stored page, a generated preview
// picture and a few nested sub-folders. The pages come in both layouts the extraction reads (the older one
// and today's), and one is the error page Steam serves for an item that is gone.
//
//   make_demo <demo folder>     (the program is copied there by scripts/run --demo)
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EmptyIndexFile.h"
#include "ProgramFolder.h"
#include "WorkshopPages.h"
#include "index/ModIndex.h"
#include "index/Workspace.h"
#include "text/Encoding.h"

namespace {

namespace fs = std::filesystem;

enum class Layout { kOlder, kToday, kChineseToday, kGone };

struct DemoMod {
  const char* id;
  const char* name;         // as the page writes it (today's pages escape HTML)
  const char* author;       // the same
  const char* description;  // keeps the page's markup, "<br>" line breaks included
  unsigned color;
  Layout layout = Layout::kOlder;
};

const std::vector<DemoMod> kMods = {
    {"400001", "Quiet Roads", "Ann", "Lowers traffic noise.<br><br>Works with every map.", 0x3b7dd8},
    {"400002", "Move It Lite", "Bob", "Move props and nodes by hand.<br>Hold Shift for fine steps.",
     0xd8843b},
    {"400003", "Park Life Benches", "Ann", "Twelve benches for parks and plazas.", 0x4caf50},
    {"400004", "Tram Stops Plus", "Bobby", "Tram stops that fit narrow streets.<br>Needs the tram DLC.",
     0x9c27b0},
    {"400005", "水岸步道", "小林", "沿河步道资源包。<br>包含十二种护栏。", 0x00897b, Layout::kChineseToday},
    {"400006", "Night Lights", "xBOBx", "Warmer street lights at night.", 0xf4b400, Layout::kToday},
    {"400007", "Harbor Cranes &amp; Docks", "Cleo", "Animated cranes for cargo harbors.<br><br>Two sizes.",
     0x607d8b, Layout::kToday},
    {"400008", "Bike Lanes Everywhere", "Ann &#39;A&#39;", "Adds painted bike lanes to six road types.",
     0xe53935, Layout::kToday},
    {"400009", "Old Town Houses", "Dmitri", "Growable row houses, levels 1 to 5.", 0x795548},
    {"400010", "Snowy Pines", "Cleo", "Pine trees with snow on their branches.", 0x2e7d32},
    {"400011", "Metro Depot", "Eve", "A compact metro depot for tight spaces.", 0x3949ab},
    {"400012", "Removed Item", "", "", 0x9e9e9e, Layout::kGone},  // Steam's error page: marked invalid
};

void WriteFile(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The markers and the bytes around them are what the extraction cuts at.
std::string PageFor(const DemoMod& mod, const std::string& previewBase) {
  if (mod.layout == Layout::kGone) return quorvane::testing::SteamErrorPage();
  if (mod.layout != Layout::kOlder) {
    quorvane::testing::TodaysPage page{mod.name,
                                       {mod.author},
                                       mod.description,
                                       previewBase +
                                           "?imw=512&amp;&amp;ima=fit&amp;impolicy=Letterbox&amp;"
                                           "imcolor=%23000000&amp;letterbox=false"};
    if (mod.layout == Layout::kChineseToday) page.titlePrefix = "Steam 创意工坊";
    return page.Html();
  }
  return quorvane::testing::OlderPage{mod.name, mod.author, mod.description, previewBase}.Html();
}

bool WritePreview(const fs::path& file, const DemoMod& mod) {
  QImage image(637, 358, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(mod.color));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(44);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(image.rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(mod.name).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
  painter.end();
  return image.save(QString::fromStdString(file.string()), "JPG", 85);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo <demo folder>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  using namespace quorvane;

  const fs::path demo = fs::absolute(argv[1]);
  const fs::path workshop = demo / "workshop" / "content" / "255710";
  std::error_code error;
  fs::remove_all(demo / "workshop", error);
  fs::remove(demo / "CSLmod.edb", error);
  fs::remove(demo / "CSLmod.edb-wal", error);
  fs::remove(demo / "CSLmod.edb-shm", error);
  fs::create_directories(workshop);

  for (const DemoMod& mod : kMods) {
    const fs::path folder = workshop / mod.id;
    fs::create_directories(folder / "Assets" / "Textures" / "Hi-res");
    fs::create_directories(folder / "Empty folder");
    WriteFile(folder / "Assets" / "readme.txt", std::string(mod.name) + "\n");
    WriteFile(folder / "Assets" / "Textures" / "Hi-res" / "texture.dat", std::string(4096, '\x5a'));
    const std::string previewBase = "http://127.0.0.1:9/ugc/" + std::string(mod.id) + "/";
    WriteFile(folder / (std::string(mod.id) + ".info.txt"), PageFor(mod, previewBase));
    if (!WritePreview(folder / (std::string(mod.id) + ".jpg"), mod)) {
      std::fprintf(stderr, "make_demo: could not write the preview of %s\n", mod.id);
      return 1;
    }
  }

  const std::string table = (demo / "CSLmod.edb").string();
  std::string why;
  if (!index::CreateEmptyIndexFile(table, &why)) {
    std::fprintf(stderr, "make_demo: %s\n", why.c_str());
    return 1;
  }
  index::ModIndex index;
  index.Open(text::FromNativePath(table));
  long long serial = 0;
  for (const DemoMod& mod : kMods) index.AddRecord(++serial, mod.id);
  index.CloseAll();

  WriteFile(demo / "CSLinfo.txt", index::SettingsText(text::FromNativePath(workshop)));

  // Steam's record of the subscriptions, two folders above the items, for 检查失效和更新: the last item is no
  // longer subscribed, and Steam knows of a newer version of the first.
  std::string installed;
  std::string details;
  for (size_t i = 0; i + 1 < kMods.size(); ++i) {
    const std::string id = kMods[i].id;
    installed += "\t\t\"" + id +
                 "\"\n\t\t{\n\t\t\t\"size\"\t\t\"4096\"\n\t\t\t\"timeupdated\"\t\t\"1700000000\"\n\t\t}\n";
    details += "\t\t\"" + id +
               "\"\n\t\t{\n\t\t\t\"timeupdated\"\t\t\"1700000000\"\n\t\t\t\"latest_timeupdated\"\t\t\"" +
               std::string(i == 0 ? "1760000000" : "1700000000") + "\"\n\t\t}\n";
  }
  WriteFile(demo / "workshop" / "appworkshop_255710.acf",
            "\"AppWorkshop\"\n{\n\t\"appid\"\t\t\"255710\"\n\t\"WorkshopItemsInstalled\"\n\t{\n" + installed +
                "\t}\n\t\"WorkshopItemDetails\"\n\t{\n" + details + "\t}\n}\n");
  std::printf("make_demo: %zu items under %s\n", kMods.size(), workshop.string().c_str());
  return 0;
}
