/*
 * Describes the QORITA_ keys of the TabX parameter table and checks their values, with Tabella
 * driving every function. StatoParametro classifies a text by the entry's type, and
 * MessaggioParametro turns that into the entry's Italian message. TestoCampo and AssegnaCampo move
 * a value between its text and the TQorItaParametri member the entry points to, while
 * SecondiParametro gives a time limit with its default. RigheQoritaTabX reads the raw rows.
 * EsameParametriTabX reports on them in English: missing, invalid or duplicated values, and
 * unknown keys with the name probably meant, found by edit distance.
 */
#include "data/ParametriTabX.h"

#include "common/Text.h"
#include "data/DataSql.h"
#include "data/fb/FbStatement.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>

namespace qorita {
namespace {

using TP = TQorItaParametri;
using enum TTipoParametro;

// In the order of the run's checks: the six values every run needs first.
constexpr std::array Tabella{
    TParametroTabX{"QORITA_SedeQor", Testo, &TP::SedeQor, "Sede QOR non specificata", "", 0, "courier site code"},
    TParametroTabX{"QORITA_CodiceClienteQor", Intero, &TP::CodiceClienteQor, "Codice Cliente QOR non specificato", "",
                   0, "customer code (an integer other than 0; $1F or 0x1F: hexadecimal)"},
    TParametroTabX{"QORITA_PasswordClienteQor", Testo, &TP::PasswordClienteQor, "Password Cliente QOR non specificata",
                   "", 0, "customer password; the archived copies of the requests show ******** in its place"},
    TParametroTabX{"QORITA_CodiceContrattoQor", Intero, &TP::CodiceContrattoQor, "Codice Contratto QOR non specificato",
                   "", 0, "contract code (an integer other than 0)"},
    TParametroTabX{"QORITA_RequestResponseDir", Cartella, &TP::RequestResponseDir,
                   "Percorso XML scambi rest QOR non specificata", "Percorso XML scambi rest QOR %s non trovata", 0,
                   "existing folder where every request and response is archived; its .journal folder holds the "
                   "exchanges in flight"},
    TParametroTabX{"QORITA_TipoEtichetta", Testo, &TP::TipoEtichetta, "Tipo etichetta QOR non specificata", "", 0,
                   "must be set; the label type sent comes from the header's TIPOETICHETTA"},
    TParametroTabX{"QORITA_ServiceUrl", Testo, &TP::ServiceUrl, "", "", 0,
                   "location of the courier's service description (WSDL); empty: the built-in production location"},
    TParametroTabX{"QORITA_ServiceCaFile", File, &TP::ServiceCaFile, "", "", 0,
                   "PEM file of certificate authorities trusted besides the system store"},
    TParametroTabX{"QORITA_ServiceTimeout", Secondi, &TP::ServiceTimeout, "",
                   "Tempo massimo di una richiesta a QOR (QORITA_ServiceTimeout) non valido: %s; "
                   "indicare i secondi, un intero maggiore di 0",
                   600, "the most one request to the courier may take, answer included, in seconds"},
    TParametroTabX{"QORITA_RunTimeout", Secondi, &TP::RunTimeout, "",
                   "Tempo massimo di un'esecuzione (QORITA_RunTimeout) non valido: %s; "
                   "indicare i secondi, un intero maggiore di 0",
                   900, "the most all the requests of one run may take together, in seconds"},
};

// Puts AValue in place of the first "%s" only; a message without one comes back unchanged.
std::string WithValue(std::string_view AMessage, const std::string& AValue)
{
    std::string message(AMessage);
    const std::size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, AValue);
    return message;
}

bool IsFolder(const std::string& APath)
{
    std::error_code error;
    // Follows symbolic links, so a link to a folder counts as one.
    return std::filesystem::is_directory(APath, error);
}

bool IsFile(const std::string& APath)
{
    // As in IsFolder, a path that cannot be examined is not a file, and a link to a regular file
    // counts as one.
    std::error_code error;
    return std::filesystem::is_regular_file(APath, error);
}

// What a valid value looks like, for a "not valid" message.
std::string_view Atteso(TTipoParametro ATipo)
{
    // Testo never gets here from EsameParametriTabX, since StatoParametro never calls a text not
    // valid; the line after the switch also covers a Tipo outside the five.
    switch (ATipo) {
    case Intero: return "an integer other than 0; $1F or 0x1F for hexadecimal";
    case Cartella: return "an existing folder";
    case File: return "an existing file";
    case Secondi: return "whole seconds, above 0";
    case Testo: break;
    }
    return "a text";
}

// Edits that turn one name into the other (insert, delete, replace).
std::size_t Distanza(std::string_view A, std::string_view B)
{
    // Levenshtein distance kept in one row: row[j] holds the distance from the first i characters
    // of A to the first j of B, and diagonal keeps the previous row's row[j-1] before it is
    // overwritten. Distanza("SEDE", "SEDA") is 1, one replacement.
    std::vector<std::size_t> row(B.size() + 1);
    for (std::size_t j = 0; j <= B.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= A.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= B.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (A[i - 1] == B[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[B.size()];
}

// The parameter an unknown key was probably meant to be, if any.
const TParametroTabX* Somigliante(const std::string& ANome)
{
    const TParametroTabX* best = nullptr;
    // Only distances 0 to 2 qualify, and the strict < keeps the earlier entry of Tabella on a tie;
    // "QORITA_SedeQr" is one insertion away from "QORITA_SedeQor".
    std::size_t bestDistance = 3;  // at most a few slips of the keyboard
    for (const TParametroTabX& parametro : Tabella) {
        const std::size_t distance = Distanza(UpperAscii(ANome), UpperAscii(parametro.Nome));
        if (distance < bestDistance) {
            best = &parametro;
            bestDistance = distance;
        }
    }
    return best;
}

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

}  // namespace

// The span views the static table, so it stays valid for as long as the program runs.
std::span<const TParametroTabX> ParametriTabX() { return Tabella; }

const TParametroTabX* ParametroTabX(std::string_view ANome)
{
    for (const TParametroTabX& parametro : Tabella) {
        // Exact comparison: a key that differs only in letter case is not found, and
        // EsameParametriTabX reports it as unknown.
        if (parametro.Nome == ANome) return &parametro;
    }
    return nullptr;
}

TStatoParametro StatoParametro(const TParametroTabX& AParametro, const std::string& ATesto)
{
    // An empty text is Mancante or accepted according to Obbligatorio(); types are checked only on
    // a non-empty text, so an optional file left empty is Valido.
    if (ATesto.empty()) return AParametro.Obbligatorio() ? TStatoParametro::Mancante : TStatoParametro::Valido;
    switch (AParametro.Tipo) {
    case Testo: return TStatoParametro::Valido;
    // An Intero value that converts to 0, such as "0", is NonValido; a Secondi value must convert
    // to more than 0, so "-5" is NonValido too.
    case Intero: return StrToIntDef(ATesto, 0) != 0 ? TStatoParametro::Valido : TStatoParametro::NonValido;
    case Cartella: return IsFolder(ATesto) ? TStatoParametro::Valido : TStatoParametro::NonValido;
    case File: return IsFile(ATesto) ? TStatoParametro::Valido : TStatoParametro::NonValido;
    case Secondi: return StrToIntDef(ATesto, 0) > 0 ? TStatoParametro::Valido : TStatoParametro::NonValido;
    }
    // Reached only for a Tipo outside the five handled above.
    return TStatoParametro::NonValido;
}

std::string MessaggioParametro(const TParametroTabX& AParametro, const std::string& ATesto)
{
    switch (StatoParametro(AParametro, ATesto)) {
    case TStatoParametro::Valido: break;
    case TStatoParametro::Mancante: return std::string(AParametro.Mancante);
    // An integer that is not one reads as 0, which the run calls missing; a
    // file is not looked for before it is needed.
    case TStatoParametro::NonValido:
        // Intero entries have no NonValido text, so "0" for QORITA_CodiceClienteQor gives "Codice
        // Cliente QOR non specificato"; the Secondi and Cartella entries put the text into their
        // own message.
        return AParametro.NonValido.empty() ? std::string(AParametro.Mancante)
                                            : WithValue(AParametro.NonValido, ATesto);
    }
    return {};
}

std::string TestoCampo(const TParametroTabX& AParametro, const TQorItaParametri& AParametri)
{
    // Campo holds a member pointer; a text member is returned as stored.
    if (const auto* testo = std::get_if<std::string TP::*>(&AParametro.Campo)) return AParametri.*(*testo);
    const std::int32_t numero = AParametri.*std::get<std::int32_t TP::*>(AParametro.Campo);
    // 0 is what a missing or unreadable integer leaves.
    return numero == 0 ? std::string() : std::to_string(numero);
}

void AssegnaCampo(const TParametroTabX& AParametro, TQorItaParametri& AParametri, const std::string& ATesto)
{
    if (const auto* testo = std::get_if<std::string TP::*>(&AParametro.Campo)) {
        AParametri.*(*testo) = ATesto;
    } else {
        // Text converting to 0 is stored as 0, so a later TestoCampo shows it empty: "0" in, ""
        // out.
        AParametri.*std::get<std::int32_t TP::*>(AParametro.Campo) = StrToIntDef(ATesto, 0);
    }
}

std::int32_t SecondiParametro(const TParametroTabX& AParametro, const std::string& ATesto)
{
    // Empty gives the entry's Predefinito: 600 for QORITA_ServiceTimeout, 900 for
    // QORITA_RunTimeout, 0 for the entries without one.
    if (ATesto.empty()) return AParametro.Predefinito;
    // A negative number is raised to 0, so "-30" gives 0.
    return std::max(StrToIntDef(ATesto, 0), 0);
}

std::vector<TRigaTabX> RigheQoritaTabX(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction)
{
    // Runs on the caller's connection and transaction, copying each fetched row.
    fb::TFbStatement select(ADatabase, ATransaction, sql::Text(sql::TabXQorita));
    std::vector<TRigaTabX> righe;
    for (select.Execute(); !select.Eof(); select.Fetch()) {
        TRigaTabX riga;
        riga.Nome = select.Field("NOME").AsText();
        // A NULL UTENTE leaves Utente empty, which EsameParametriTabX treats as the general row.
        if (!select.Field("UTENTE").IsNull()) riga.Utente = select.Field("UTENTE").AsInt32();
        riga.Testo = select.Field("TESTO").AsText();
        righe.push_back(std::move(riga));
    }
    select.Close();
    return righe;
}

std::vector<std::string> EsameParametriTabX(const std::vector<TRigaTabX>& ARighe)
{
    std::vector<std::string> problemi;
    // For each entry of Tabella, the rows with its exact name are split into general ones (UTENTE
    // NULL) and per-user ones; only the first general row's text is checked.
    for (const TParametroTabX& parametro : Tabella) {
        const std::string nome(parametro.Nome);
        std::vector<const TRigaTabX*> generali;
        std::vector<std::int32_t> utenti;
        for (const TRigaTabX& riga : ARighe) {
            if (riga.Nome != nome) continue;
            if (riga.Utente) {
                utenti.push_back(*riga.Utente);
            } else {
                generali.push_back(&riga);
            }
        }
        const std::string testo = generali.empty() ? std::string() : generali.front()->Testo;
        // Two rows of QORITA_SedeQor with UTENTE NULL give "QORITA_SedeQor is set 2 times with
        // UTENTE NULL: …", and the first of them is still checked below.
        if (generali.size() > 1) {
            problemi.push_back(nome + " is set " + std::to_string(generali.size()) +
                               " times with UTENTE NULL: a run takes whichever row the database returns first; "
                               "keep one");
        }
        switch (StatoParametro(parametro, testo)) {
        case TStatoParametro::Valido: break;
        case TStatoParametro::Mancante: {
            std::string problema = nome + " not set: " + std::string(parametro.Mancante);
            // The hint names only the first user found, and only when there is no general row at
            // all.
            if (generali.empty() && !utenti.empty()) {
                problema += " (set only for UTENTE " + std::to_string(utenti.front()) +
                            "; a run reads the row with UTENTE NULL)";
            }
            problemi.push_back(problema);
            break;
        }
        case TStatoParametro::NonValido:
            problemi.push_back(nome + " not valid: " + Quoted(testo) + " (" + std::string(Atteso(parametro.Tipo)) +
                               ")");
            break;
        }
    }
    // Unknown keys are reported once each, however many rows carry them.
    std::map<std::string, bool> segnalati;
    for (const TRigaTabX& riga : ARighe) {
        // Known names are skipped before the map is touched; for an unknown one operator[] inserts
        // false, which is then set to true.
        if (ParametroTabX(riga.Nome) || segnalati[riga.Nome]) continue;
        segnalati[riga.Nome] = true;
        std::string problema = riga.Nome + ": unknown key, a run never reads it";
        if (const TParametroTabX* somigliante = Somigliante(riga.Nome)) {
            const std::string atteso(somigliante->Nome);
            // A key that equals a table name but for letter case, like "qorita_sedeqor", gets the
            // case hint; any other near name gets a did-you-mean.
            problema += EqualsNoCase(riga.Nome, atteso) ? "; names are matched with their letter case: " + atteso
                                                        : "; did you mean " + atteso + "?";
        }
        problemi.push_back(problema);
    }
    return problemi;
}

}  // namespace qorita
