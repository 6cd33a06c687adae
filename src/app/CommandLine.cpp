#include "app/CommandLine.h"

#include <algorithm>

#include "app/Postpone.h"
#include "app/QuotedValue.h"
#include "app/ScriptRequest.h"

namespace tavenor {

namespace {

const char* const VersionText = "Tavenor 1.0\n";

const char* const UsageText =
    "Použití: tavenor [--budik ČAS [--datum D.M.RRRR] | --minutka TRVÁNÍ] [VOLBA...]\n"
    "         tavenor --odlozit TRVÁNÍ | --zrusit | --stav | --help | --version\n";

const char* const HelpBody =
    "\n"
    "Tavenor je budík a časovač vypnutí počítače. Spuštěný bez argumentů otevře své okno;\n"
    "běží-li už v tomto sezení, přenese do popředí okno běžícího programu a skončí.\n"
    "S volbami nastaví, zruší nebo vypíše alarm běžícího programu; neběží-li, spustí ho.\n"
    "\n"
    "Alarm:\n"
    "  --budik ČAS                 alarm v určitou dobu, ČAS jako H:MM nebo H:MM:SS, dnes,\n"
    "                              není-li dáno datum\n"
    "  --datum D.M.RRRR            den alarmu k --budik\n"
    "  --minutka TRVÁNÍ            alarm za určitou dobu, TRVÁNÍ jako H:MM:SS, MM:SS nebo\n"
    "                              číslo s jednotkou s, m nebo h (90m)\n"
    "  --akce AKCE                 co alarm udělá: upozorneni (výchozí), odhlasit, uspat,\n"
    "                              restartovat, vypnout, hybernovat\n"
    "  --zprava TEXT               zpráva, kterou upozornění zobrazí\n"
    "  --upozornit N[s|m|h]        upozornit N sekund, minut (výchozí) nebo hodin předem\n"
    "  --zvuk SOUBOR               zvuk alarmu (MP3, WAV, MID)\n"
    "  --zvuk-upozorneni SOUBOR    zvuk upozornění\n"
    "  --opakovat DNY              budík se po každém alarmu nastaví znovu na další den:\n"
    "                              denne, pracovni-dny, vikend nebo dny v týdnu\n"
    "                              oddělené čárkou (po,ut,st,ct,pa,so,ne)\n"
    "\n"
    "Další volby:\n"
    "  --odlozit TRVÁNÍ            odloží nastavený alarm o TRVÁNÍ (jako u --minutka,\n"
    "                              navíc d pro dny), nejvýše na dobu za rok\n"
    "  --zrusit                    zruší nastavený alarm i jeho opakování, bez dotazu\n"
    "  --stav                      vypíše nastavený alarm: druh, akci, čas, zbývající dobu\n"
    "                              a zprávu\n"
    "  --v-liste                   spustí program rovnou do oznamovací oblasti panelu\n"
    "                              (bez ní minimalizovaný), s obnoveným uloženým alarmem;\n"
    "                              tak ho spouští automatické spuštění po přihlášení\n"
    "  -h, --help                  vypíše tuto nápovědu a skončí\n"
    "  -V, --version               vypíše verzi programu a skončí\n"
    "\n"
    "Návratový kód: 0 úspěch, 1 požadavek odmítnut (důvod na chybovém výstupu) nebo --stav\n"
    "bez nastaveného alarmu, 2 chybný příkazový řádek.\n";

enum class Role { Help, Version, Cancel, Status, Postpone, InTray, ArmValue };

struct Option {
    const char* name; // without the dashes
    Role role;
};

const Option Options[] = {
    {"help", Role::Help},
    {"version", Role::Version},
    {"zrusit", Role::Cancel},
    {"stav", Role::Status},
    {"v-liste", Role::InTray},
    {request_key::Budik, Role::ArmValue},
    {request_key::Datum, Role::ArmValue},
    {request_key::Minutka, Role::ArmValue},
    {request_key::Akce, Role::ArmValue},
    {request_key::Zprava, Role::ArmValue},
    {request_key::Upozornit, Role::ArmValue},
    {request_key::Zvuk, Role::ArmValue},
    {request_key::ZvukUpozorneni, Role::ArmValue},
    {request_key::Opakovat, Role::ArmValue},
    {request_key::Odlozit, Role::Postpone},
};

std::string Quoted(const std::string& text)
{
    return QuotedValue(text);
}

CommandLine Wrong(const std::string& fault)
{
    CommandLine line;
    line.kind = CommandLine::Kind::Wrong;
    line.text = fault;
    return line;
}

CommandLine Answer(Role role)
{
    CommandLine line;
    line.kind = CommandLine::Kind::Answer;
    line.text = role == Role::Help ? std::string(UsageText) + HelpBody : std::string(VersionText);
    return line;
}

const Option* FindOption(const std::string& name)
{
    for (const Option& option : Options)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::vector<std::string>& toolkitOptions)
{
    bool cancel = false;
    bool status = false;
    bool inTray = false;
    os::ScriptMap request;
    os::ScriptMap postpone;
    bool optionsEnd = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnd || argument.size() < 2 || argument[0] != '-')
            return Wrong("nadbytečný argument " + Quoted(argument));
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (argument.rfind("--", 0) == 0) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const Option* option = FindOption(name);
            if (!option)
                return Wrong("neznámá volba " + Quoted("--" + name));
            if (option->role != Role::ArmValue && option->role != Role::Postpone) {
                if (equals != std::string::npos)
                    return Wrong("volba " + Quoted("--" + name) + " nemá hodnotu");
                if (option->role == Role::Help || option->role == Role::Version)
                    return Answer(option->role);
                (option->role == Role::Cancel ? cancel : option->role == Role::Status ? status : inTray) = true;
                continue;
            }
            std::string value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return Wrong("volba " + Quoted("--" + name) + " vyžaduje hodnotu");
            }
            (option->role == Role::Postpone ? postpone : request)[name] = value;
            continue;
        }
        // The toolkit's own options, with their value after a blank or a "=".
        const auto toolkit = std::find_if(toolkitOptions.begin(), toolkitOptions.end(), [&argument](const std::string& o) {
            return argument == o || argument.rfind(o + "=", 0) == 0;
        });
        if (toolkit != toolkitOptions.end()) {
            if (argument == *toolkit && ++i >= arguments.size())
                return Wrong("volba " + Quoted(argument) + " vyžaduje hodnotu");
            continue;
        }
        // Short options: both answer at once, so in a bundle ("-hV") the first one counts.
        if (argument[1] == 'h')
            return Answer(Role::Help);
        if (argument[1] == 'V')
            return Answer(Role::Version);
        return Wrong("neznámá volba " + Quoted(argument));
    }

    if (cancel && status)
        return Wrong("--zrusit a --stav nelze zadat zároveň");
    if (inTray && (cancel || status || !request.empty() || !postpone.empty()))
        return Wrong("--v-liste nelze spojit s jinými volbami");
    if (!postpone.empty()) {
        if (cancel || status)
            return Wrong(std::string(cancel ? "--zrusit" : "--stav") + " a --odlozit nelze zadat zároveň");
        if (!request.empty())
            return Wrong("--odlozit nelze spojit s volbami alarmu");
        const std::string& by = std::get<std::string>(postpone.begin()->second);
        if (!ReadPostponeDuration(by))
            return Wrong("neplatné trvání " + Quoted(by) +
                         " u --odlozit (zadejte H:MM:SS, MM:SS nebo kladné číslo s jednotkou s, m, h nebo d)");
        CommandLine line;
        line.kind = CommandLine::Kind::Request;
        line.verb = os::ScriptVerb::Postpone;
        line.request = std::move(postpone);
        return line;
    }
    if ((cancel || status) && !request.empty())
        return Wrong(std::string(cancel ? "--zrusit" : "--stav") + " nelze spojit s volbami alarmu");
    CommandLine line;
    if (inTray) {
        line.start = StartMode::InTray;
        return line;
    }
    if (cancel || status) {
        line.kind = CommandLine::Kind::Request;
        line.verb = cancel ? os::ScriptVerb::Cancel : os::ScriptVerb::Status;
        return line;
    }
    if (request.empty())
        return line;
    std::string fault;
    if (!ReadArmRequest(request, fault))
        return Wrong(fault);
    line.kind = CommandLine::Kind::Request;
    line.verb = os::ScriptVerb::Arm;
    line.request = std::move(request);
    return line;
}

std::string WrongCommandLineText(const std::string& fault)
{
    return "tavenor: " + fault + "\n" + UsageText + "Více v „tavenor --help“.\n";
}

} // namespace tavenor
