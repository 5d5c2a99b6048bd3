/*
 * Builds a complete sample school as a SQLite database. Constant tables describe campuses,
 * departments, courses, subjects, laboratories and lesson slots; SchoolWriter turns them into
 * rows, inventing classes, teachers, classrooms and a timetable in which no teacher or room is
 * booked twice at the same time. It writes the fixed tables first, because every later term looks
 * up the calendars and laboratories registered there, and then goes class by class, sharing sets
 * of busy times and pools of teachers and rooms. All chance comes from one seeded generator, so
 * the order of the draws is part of the result. The whole database is filled under a temporary
 * name and renamed to its target only once it is finished and closed.
 */
#include "DemoSchool.h"

#include "Error.h"
#include "SchoolSchema.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <iterator>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The school as data

struct Campus {
    // Also the source of classroom names: code 1 gives the letter A and numbers from 101, so codes
    // should stay small and start at 1.
    int code;
    const char* name;
};

// Campus 1 is special to SchoolWriter: the row budget and the teacher without a name apply there
// only.
const Campus campuses[] = {
    {1, "Campus Ouro Preto"},
    {2, "Campus Congonhas"},
    {3, "Campus Bambuí"},
    {4, "Campus Avançado Conselheiro Lafaiete"},
};

struct Department {
    int code;
    int campus;
    int parent;  // 0: none
    const char* name;
    const char* areas;  // subject areas whose teachers it holds, blank-separated
};

// A parent stands above its children, so its row is already in the table when theirs are inserted.
// Within a campus the first department listing an area gets all its teachers, so the order would
// matter if two listed the same one.
const Department departments[] = {
    {450, 1, 0, "Diretoria de Ensino", ""},
    {459, 1, 450, "Departamento de Ciências Exatas e Biológicas", "bio"},
    {460, 1, 450, "Departamento de Ciências Humanas, Linguagens e Artes", "edf art"},
    {461, 1, 450, "Departamento de Informática", "inf"},
    {462, 1, 450, "Departamento de Engenharia de Produção", "prod"},
    {463, 1, 459, "Coordenação de Matemática", "mat"},
    {464, 1, 459, "Coordenação de Física", "fis"},
    {465, 1, 459, "Coordenação de Química", "qui"},
    {466, 1, 463, "Núcleo de Estatística", "est"},
    {467, 1, 460, "Coordenação de Letras", "por ing let"},
    {468, 1, 460, "Coordenação de Geografia, História e Filosofia", "his geo fil"},
    {469, 1, 461, "Coordenação de Sistemas de Informação", "sis"},
    {470, 1, 469, "Núcleo de Redes e Infraestrutura", "red"},
    {471, 1, 462, "Coordenação de Mecânica", "mec"},
    {472, 1, 462, "Coordenação de Eletrotécnica", "ele"},
    {480, 1, 0, "Departamento de Administração e Planejamento", "adm"},
    {501, 2, 0, "Diretoria de Ensino", ""},
    {502, 2, 501, "Coordenação de Linguagens e Códigos", "por ing let art"},
    {503, 2, 501, "Coordenação de Ciências da Natureza e Matemática", "mat fis qui bio est"},
    {504, 2, 501, "Coordenação de Ciências Humanas", "his geo fil edf adm"},
    {505, 2, 501, "Coordenação de Informática", "inf red"},
    {506, 2, 505, "Núcleo de Desenvolvimento de Software", "sis"},
    {507, 2, 501, "Coordenação de Construção Civil", "civ"},
    {508, 2, 507, "Núcleo de Meio Ambiente", "amb"},
    {601, 3, 0, "Departamento de Ciências Agrárias", "adm"},
    {602, 3, 601, "Setor de Agricultura", "agr"},
    {603, 3, 601, "Setor de Zootecnia", "zoo"},
    {604, 3, 603, "Unidade de Bovinocultura", "bov"},
    {605, 3, 0, "Departamento de Formação Geral", "bio his geo fil edf"},
    {606, 3, 605, "Coordenação de Linguagens", "por ing art let"},
    {607, 3, 605, "Coordenação de Ciências Exatas", "mat fis qui est"},
    {608, 3, 0, "Departamento de Ciência e Tecnologia de Alimentos", "ali"},
    {609, 3, 0, "Coordenação de Informática", "inf sis red"},
    {701, 4, 0, "Coordenação Geral de Ensino", "por mat inf"},
    {702, 4, 701, "Núcleo de Gestão e Negócios", "adm"},
};

struct Subject {
    const char* name;
    const char* area;
    // Lessons are handed out in blocks of two, weekly / 2 blocks to a subject. An odd 3 would
    // count as 3 against the class's capacity but receive only 2 lessons.
    int weekly;  // lessons a week, even
    // A wish, not a guarantee: with no laboratory of the area on the campus, or none free at every
    // time, the lessons stay in the class's own room.
    bool lab = false;  // meets in a laboratory of its area
    bool pair = false;  // two teachers at every lesson
};

// Subjects of every integrated high-school class, numbered by series.
const std::vector<Subject> highSchool = {
    {"Língua Portuguesa e Literatura", "por", 4},
    {"Matemática", "mat", 4},
    {"Física", "fis", 2},
    {"Química", "qui", 2, true},
    {"Biologia", "bio", 2},
    {"História", "his", 2},
    {"Geografia", "geo", 2},
    {"Língua Inglesa", "ing", 2},
    {"Educação Física", "edf", 2},
    {"Filosofia", "fil", 2},
};

// Own subjects of an integrated course are cut into three equal runs, one per series. Here six
// entries give two each: series 1 gets 4 + 2 lessons, which with the 24 of the high-school list
// makes 30, exactly the 15 weekday blocks of a day shift.
const std::vector<Subject> integratedComputing = {
    {"Lógica de Programação", "inf", 4, true},
    {"Arquitetura e Manutenção de Computadores", "red", 2, true},
    {"Banco de Dados", "inf", 4, true},
    {"Redes de Computadores", "red", 2, true},
    {"Programação para Web", "inf", 2, true},
    {"Projeto Integrador: Desenvolvimento de Sistemas para a Comunidade", "inf", 2, true, true},
};

const std::vector<Subject> integratedMechanics = {
    {"Desenho Técnico Mecânico", "mec", 2},
    {"Metrologia", "mec", 2, true, true},
    {"Processos de Fabricação", "mec", 2, true, true},
    {"Resistência dos Materiais", "mec", 2},
    {"Máquinas Térmicas", "mec", 2},
    {"Manutenção Industrial", "mec", 2, true},
};

const std::vector<Subject> integratedBuilding = {
    {"Desenho Arquitetônico", "civ", 2},  {"Materiais de Construção", "civ", 2, true},
    {"Topografia", "civ", 2, true, true}, {"Instalações Hidrossanitárias", "civ", 2},
    {"Estruturas de Concreto", "civ", 2}, {"Gestão Ambiental na Construção", "amb", 2},
};

const std::vector<Subject> integratedFarming = {
    {"Agricultura Geral", "agr", 2, true},
    {"Zootecnia Geral", "zoo", 2},
    {"Olericultura", "agr", 2, true, true},
    {"Avicultura e Suinocultura", "zoo", 2, true},
    {"Bovinocultura de Leite", "bov", 2, true, true},
    {"Mecanização Agrícola", "agr", 2},
};

const std::vector<Subject> integratedFood = {
    {"Microbiologia de Alimentos", "ali", 2, true},       {"Química de Alimentos", "qui", 2, true},
    {"Tecnologia de Laticínios", "ali", 2, true, true},   {"Análise Sensorial", "ali", 2},
    {"Tecnologia de Carnes e Derivados", "ali", 2, true}, {"Controle de Qualidade", "ali", 2},
};

// Courses that are not integrated take five subjects a level. With ten entries of 4 lessons, a
// level needs 20 lessons, exactly the 10 weekday blocks of a night class.
const std::vector<Subject> informationSystems = {
    {"Algoritmos e Programação", "sis", 4, true},
    {"Cálculo Diferencial e Integral", "mat", 4},
    {"Fundamentos de Sistemas de Informação", "sis", 4},
    {"Matemática Discreta", "mat", 4},
    {"Inglês Instrumental", "ing", 4},
    {"Estruturas de Dados", "sis", 4, true},
    {"Banco de Dados", "sis", 4, true},
    {"Probabilidade e Estatística", "est", 4},
    {"Redes de Computadores", "red", 4, true, true},
    {"Engenharia de Software", "sis", 4},
};

const std::vector<Subject> mathematicsTeaching = {
    {"Fundamentos de Matemática Elementar", "mat", 4},
    {"Geometria Analítica", "mat", 4},
    {"Cálculo Diferencial e Integral", "mat", 4},
    {"Psicologia da Educação", "fil", 4},
    {"Leitura e Produção de Textos", "por", 4},
    {"Álgebra Linear", "mat", 4},
    {"Estatística Aplicada à Educação", "est", 4},
    {"Física Geral", "fis", 4, true, true},
    {"Didática", "fil", 4},
    {"Laboratório de Ensino de Matemática", "est", 4, false, true},
};

const std::vector<Subject> electrotechnics = {
    {"Eletricidade Básica", "ele", 4, true},  {"Desenho Técnico", "mec", 4},
    {"Matemática Aplicada", "mat", 4},        {"Segurança do Trabalho", "ele", 4},
    {"Eletrônica Analógica", "ele", 4, true}, {"Instalações Elétricas Prediais", "ele", 4, true, true},
    {"Máquinas Elétricas", "ele", 4, true},   {"Comandos Elétricos", "ele", 4, true},
    {"Eletrônica Digital", "ele", 4},         {"Sistemas Elétricos de Potência", "ele", 4},
};

const std::vector<Subject> productionEngineering = {
    {"Introdução à Engenharia de Produção", "prod", 4},
    {"Cálculo Diferencial e Integral", "mat", 4},
    {"Química Geral", "qui", 4, true},
    {"Desenho Técnico", "mec", 4},
    {"Física Geral", "fis", 4, true},
    {"Pesquisa Operacional", "prod", 4},
    {"Ergonomia", "prod", 4},
    {"Gestão da Qualidade", "prod", 4},
    {"Economia para Engenharia", "adm", 4},
    {"Planejamento e Controle da Produção", "prod", 4},
};

const std::vector<Subject> environment = {
    {"Ecologia Geral", "amb", 4},
    {"Química Ambiental", "qui", 4, true},
    {"Legislação Ambiental", "amb", 4},
    {"Cartografia e Geoprocessamento", "geo", 4, true},
    {"Microbiologia Ambiental", "bio", 4, true},
    {"Tratamento de Águas e Efluentes", "amb", 4, true, true},
    {"Gestão de Resíduos Sólidos", "amb", 4},
    {"Recuperação de Áreas Degradadas", "amb", 4},
    {"Educação Ambiental", "amb", 4},
    {"Avaliação de Impactos Ambientais", "amb", 4},
};

const std::vector<Subject> systemsDevelopment = {
    {"Algoritmos e Lógica de Programação", "sis", 4, true},
    {"Fundamentos de Redes", "red", 4, true},
    {"Matemática para Computação", "mat", 4},
    {"Inglês Técnico", "ing", 4},
    {"Sistemas Operacionais", "red", 4},
    {"Programação Orientada a Objetos", "sis", 4, true},
    {"Banco de Dados", "sis", 4, true},
    {"Desenvolvimento Web", "sis", 4, true, true},
    {"Análise e Projeto de Sistemas", "sis", 4},
    {"Desenvolvimento para Dispositivos Móveis", "sis", 4, true},
};

const std::vector<Subject> letters = {
    {"Leitura e Produção de Textos", "por", 4},
    {"Teoria da Literatura", "let", 4},
    {"Linguística", "let", 4},
    {"Latim", "let", 4},
    {"Fundamentos da Educação", "fil", 4},
    {"Morfologia da Língua Portuguesa", "por", 4},
    {"Literatura Brasileira", "let", 4},
    {"Sintaxe da Língua Portuguesa", "por", 4},
    {"Literatura Portuguesa", "let", 4},
    {"Didática", "fil", 4},
};

const std::vector<Subject> agronomy = {
    {"Botânica", "bio", 4},
    {"Química Geral", "qui", 4, true},
    {"Cálculo", "mat", 4},
    {"Introdução à Agronomia", "agr", 4},
    {"Desenho Técnico", "agr", 4},
    {"Fisiologia Vegetal", "agr", 4, true},
    {"Ciência do Solo", "agr", 4, true, true},
    {"Entomologia Agrícola", "agr", 4, true},
    {"Estatística Experimental", "est", 4},
    {"Forragicultura", "zoo", 4},
};

const std::vector<Subject> animalScience = {
    {"Anatomia e Fisiologia Animal", "zoo", 4},
    {"Nutrição Animal", "zoo", 4},
    {"Forragicultura", "zoo", 4},
    {"Bovinocultura de Corte", "bov", 4, true, true},
    {"Informática Aplicada", "inf", 4, true},
    {"Avicultura", "zoo", 4, true},
    {"Suinocultura", "zoo", 4, true},
    {"Bovinocultura de Leite", "bov", 4, true},
    {"Sanidade Animal", "zoo", 4},
    {"Gestão Rural", "adm", 4},
};

const std::vector<Subject> administration = {
    {"Teoria Geral da Administração", "adm", 4},
    {"Matemática Financeira", "mat", 4},
    {"Comunicação Empresarial", "por", 4},
    {"Contabilidade Básica", "adm", 4},
    {"Informática Aplicada", "inf", 4, true},
    {"Gestão de Pessoas", "adm", 4},
    {"Marketing", "adm", 4},
    {"Logística", "adm", 4},
    {"Empreendedorismo", "adm", 4},
    {"Direito Empresarial", "adm", 4},
};

struct Course {
    int code;
    int campus;
    int department;
    // Only 1 is treated differently in this code: it selects the high-school curriculum, three
    // series and a class lasting both semesters. Types 2 and 3 follow the same path.
    int type;  // 1: annual (integrated high school), 2: technical, 3: degree
    char shift;  // M, V or N
    const char* prefix;  // of the class names
    const char* name;
    // Points at one of the constant lists above, which live as long as the program, so pointers to
    // their elements can be kept freely.
    const std::vector<Subject>* subjects;
};

const Course courses[] = {
    {101, 1, 461, 1, 'M', "INF", "Técnico em Informática Integrado ao Ensino Médio", &integratedComputing},
    {102, 1, 471, 1, 'V', "MEC", "Técnico em Mecânica Integrado ao Ensino Médio", &integratedMechanics},
    {103, 1, 469, 3, 'N', "BSI", "Bacharelado em Sistemas de Informação", &informationSystems},
    {104, 1, 463, 3, 'V', "LMA", "Licenciatura em Matemática", &mathematicsTeaching},
    {105, 1, 472, 2, 'N', "ELT", "Técnico em Eletrotécnica Subsequente", &electrotechnics},
    {106, 1, 462, 3, 'M', "EPR", "Engenharia de Produção", &productionEngineering},
    {201, 2, 507, 1, 'M', "EDI", "Técnico em Edificações Integrado ao Ensino Médio", &integratedBuilding},
    {202, 2, 508, 2, 'N', "TMA", "Técnico em Meio Ambiente Subsequente", &environment},
    {203, 2, 506, 3, 'V', "ADS", "Tecnologia em Análise e Desenvolvimento de Sistemas", &systemsDevelopment},
    {204, 2, 502, 3, 'N', "LET", "Licenciatura em Letras - Português", &letters},
    {301, 3, 602, 1, 'M', "AGR", "Técnico em Agropecuária Integrado ao Ensino Médio", &integratedFarming},
    {302, 3, 608, 1, 'V', "ALI", "Técnico em Alimentos Integrado ao Ensino Médio", &integratedFood},
    {303, 3, 602, 3, 'M', "AGN", "Bacharelado em Agronomia", &agronomy},
    {304, 3, 603, 2, 'N', "ZOO", "Técnico em Zootecnia Subsequente", &animalScience},
    {401, 4, 702, 2, 'N', "ADM", "Técnico em Administração Subsequente", &administration},
};

struct Laboratory {
    int campus;
    const char* area;
    const char* name;
};

// Repeating a campus and area puts several rooms in one pool, as for \"inf\" on campus 1; roomFrom
// then chooses whichever is free.
const Laboratory laboratories[] = {
    {1, "inf", "LAB-INF1"},  {1, "inf", "LAB-INF2"},  {1, "sis", "LAB-INF3"},  {1, "red", "LAB-REDES"},
    {1, "qui", "LAB-QUI1"},  {1, "fis", "LAB-FIS1"},  {1, "mec", "OFICINA-1"}, {1, "ele", "LAB-ELT1"},
    {1, "ele", "LAB-MAQ1"},  {2, "inf", "LAB-INF1"},  {2, "sis", "LAB-PROG"},  {2, "red", "LAB-REDES"},
    {2, "civ", "LAB-CONST"}, {2, "qui", "LAB-QUI1"},  {2, "geo", "LAB-GEO"},   {2, "bio", "LAB-BIO"},
    {2, "amb", "LAB-AMB"},   {3, "agr", "LAB-SOLOS"}, {3, "agr", "CAMPO-AGR"}, {3, "zoo", "GALPÃO-ZOO"},
    {3, "bov", "CURRAL"},    {3, "ali", "LAB-ALIM"},  {3, "ali", "LATICÍNIO"}, {3, "qui", "LAB-QUI1"},
    {3, "inf", "LAB-INF1"},  {4, "inf", "LAB-INF1"},
};

// Given names, women's then men's, each with its middle names.
const char* const womenNames[] = {
    "Ana",    "Beatriz", "Camila",  "Cláudia", "Débora",  "Elaine",  "Fernanda", "Gabriela",  "Helena",    "Isabela",
    "Joana",  "Juliana", "Letícia", "Luciana", "Márcia",  "Maria",   "Mariana",  "Natália",   "Patrícia",  "Priscila",
    "Raquel", "Renata",  "Sandra",  "Simone",  "Tatiana", "Vanessa", "Viviane",  "Aparecida", "Conceição", "Rosângela",
};
const char* const womenMiddleNames[] = {
    "Aparecida", "Cristina", "Fernanda", "Maria", "Paula", "Helena", "Carolina", "Vitória", "Conceição", "Beatriz",
};
const char* const menNames[] = {
    "Antônio", "Bruno",   "Carlos", "Daniel", "Eduardo",  "Fábio", "Francisco", "Gustavo", "Henrique",  "João",
    "José",    "Leandro", "Lucas",  "Luís",   "Marcos",   "Mário", "Paulo",     "Pedro",   "Rafael",    "Ricardo",
    "Roberto", "Rodrigo", "Sérgio", "Thiago", "Vinícius", "Vítor", "Wagner",    "Geraldo", "Sebastião", "Raimundo",
};
const char* const menMiddleNames[] = {
    "Augusto", "Eduardo", "Henrique", "Luiz", "Roberto", "Antônio", "José", "Carlos", "Batista", "Francisco",
};

const char* const surnames[] = {
    "Silva",       "da Silva",      "dos Santos", "Santos",     "de Oliveira", "Oliveira", "de Souza",  "Rodrigues",
    "Ferreira",    "Alves",         "Pereira",    "Lima",       "Gomes",       "da Costa", "Ribeiro",   "Martins",
    "de Carvalho", "Almeida",       "Lopes",      "Soares",     "Fernandes",   "Vieira",   "Barbosa",   "da Rocha",
    "Dias",        "do Nascimento", "de Andrade", "Moreira",    "Nunes",       "Marques",  "Machado",   "Mendes",
    "de Freitas",  "Cardoso",       "Ramos",      "Gonçalves",  "Santana",     "Teixeira", "de Araújo", "Pinto",
    "de Moura",    "Cavalcanti",    "Campos",     "Rezende",    "Magalhães",   "Drummond", "Tavares",   "Brandão",
    "D'Ávila",     "Guimarães",     "Coelho",     "da Fonseca", "Assunção",
};

// Lesson slots: start and end of each period of the day, shift by shift.
struct Slot {
    char shift;
    const char* start;
    const char* end;
};

// The order is relied upon: blocksOf expects morning at indexes 0 to 5, afternoon at 6 to 11 and
// night at 12 to 15. The index plus 1 is the code stored in HORARIOS and in each lesson.
const Slot lessonSlots[] = {
    {'M', "07:00:00", "07:50:00"}, {'M', "07:50:00", "08:40:00"}, {'M', "08:40:00", "09:30:00"},
    {'M', "09:50:00", "10:40:00"}, {'M', "10:40:00", "11:30:00"}, {'M', "11:30:00", "12:20:00"},
    {'V', "13:00:00", "13:50:00"}, {'V', "13:50:00", "14:40:00"}, {'V', "14:40:00", "15:30:00"},
    {'V', "15:50:00", "16:40:00"}, {'V', "16:40:00", "17:30:00"}, {'V', "17:30:00", "18:20:00"},
    {'N', "18:50:00", "19:40:00"}, {'N', "19:40:00", "20:30:00"}, {'N', "20:40:00", "21:30:00"},
    {'N', "21:30:00", "22:20:00"},
};

const int slotCount = int(std::size(lessonSlots));
// Counted per semester. A teacher who would pass it is skipped, and when no colleague fits either,
// a new teacher is created.
const int teacherLoad = 16;  // lessons a week

// ---------------------------------------------------------------------------
// Writing

// A deterministic generator, the same on every platform.
class Random {
public:
    // Unsigned 64-bit arithmetic wraps in a defined way, which is what makes the sequence
    // identical everywhere.
    explicit Random(unsigned seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint64_t next()
    {
        // The state only moves by a fixed odd step; the shifts and multiplications below scramble
        // a copy of it, so neighbouring states give unrelated results.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be at least 1, since the remainder by zero is undefined.
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t state_;
};

// Takes the text of the connection's latest error, so it has to be called before anything else is
// run on db.
[[noreturn]] void fail(sqlite3* db)
{
    throw Error(
        QStringLiteral("Não foi possível gravar a escola de demonstração: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// One prepared INSERT, run once per row.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : db_(db)
    {
        // Preparing needs the table to exist already. If it fails, the constructor throws and the
        // destructor does not run, but SQLite has left no statement behind to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail(db);
    }
    // A copy would finalize the same statement a second time.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    // Statements must be gone before the connection closes: sqlite3_close refuses with SQLITE_BUSY
    // while one is left.
    ~Insert() { sqlite3_finalize(stmt_); }

    template <typename... Values>
    void row(const Values&... values)
    {
        // Parameters are numbered from 1, and the comma fold binds the values strictly from left
        // to right. Pass one value per placeholder: the reset below keeps old bindings, so a
        // missing value would repeat the one from the previous row.
        int index = 0;
        (bind(++index, values), ...);
        // An INSERT yields no rows, so success is SQLITE_DONE and anything else, such as a broken
        // constraint, ends the whole run with an exception.
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            fail(db_);
        // Makes the statement ready to run again for the next row.
        sqlite3_reset(stmt_);
    }

private:
    void bind(int i, int v) { sqlite3_bind_int(stmt_, i, v); }
    void bind(int i, std::nullptr_t) { sqlite3_bind_null(stmt_, i); }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the binding that outlives this call
    // does not point into a temporary string.
    void bind(int i, const char* v) { sqlite3_bind_text(stmt_, i, v, -1, SQLITE_TRANSIENT); }
    void bind(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string roman(int n)
{
    static const char* const numerals[] = {"", "I", "II", "III", "IV", "V", "VI"};
    // Outside 1 to 6 it falls back on digits: 3 gives \"III\", 7 gives \"7\".
    return n >= 1 && n <= 6 ? numerals[n] : std::to_string(n);
}

bool hasArea(const char* areas, const char* area)
{
    // Compares whole words only, by checking for a blank or the string's edge on both sides of a
    // hit. In \"his geo fil\", \"geo\" is found at offset 4 between two blanks and matches. An
    // empty list matches nothing; area itself must not be empty, or the search would not advance.
    const size_t n = std::strlen(area);
    for (const char* p = areas; (p = std::strstr(p, area)); p += n)
        if ((p == areas || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// A lesson time: weekday (2 = Monday .. 7 = Saturday) and slot index.
struct Time {
    int day;
    // Counts from 0 into lessonSlots, whereas the tables store slot + 1.
    int slot;
};

// Writes all the rows through one connection that must outlive it. Its INSERT statements are
// prepared on construction, so the tables have to exist by then, and they are finalized with the
// object, which must therefore be gone before the connection closes.
class SchoolWriter {
public:
    SchoolWriter(sqlite3* db, const DemoSchoolOptions& options)
        : db_(db),
          random_(options.seed),
          budget_(options.timetableRows),
          currentYear_(options.currentYear > 0 ? options.currentYear : QDate::currentDate().year()),
          insertPerson_(db, "INSERT INTO PESSOAS VALUES (?, ?)"),
          insertTeacher_(db, "INSERT INTO PROFESSORES VALUES (?, ?, ?, ?, ?)"),
          insertRoom_(db, "INSERT INTO SALAS VALUES (?, ?, ?)"),
          insertDiscipline_(db, "INSERT INTO DISCIPLINAS VALUES (?, ?)"),
          insertClass_(db, "INSERT INTO TURMAS VALUES (?, ?, ?, ?, ?, ?, ?)"),
          insertOffering_(db, "INSERT INTO PAUTAS VALUES (?, ?, ?, ?, ?, ?)"),
          insertLesson_(db, "INSERT INTO HORARIOS_PAUTAS VALUES (?, ?, ?, ?)"),
          insertAssignment_(db, "INSERT INTO HORARIOS_PROFESSORES VALUES (?, ?, ?, ?, ?)")
    {
    }

    // Must run once and in this order: writeTerm needs the calendars and laboratories from the
    // fixed tables, and the name can be removed only when the teachers and their lessons are in
    // place. Pools and busy times carry over from term to term, so the same teachers and rooms
    // reappear over the years.
    void write()
    {
        writeFixedTables();
        for (const Campus& campus : campuses)
            for (int year : {currentYear_ - 1, currentYear_})
                for (int period : {1, 2})
                    writeTerm(campus.code, year, period);
        removeNewestName();
    }

private:
    struct Term {
        int campus;
        int year;
        int period;
        // Set for type 1 courses. Such a class is written once, in period 1, but books its
        // teachers and rooms in semesters 1 and 2.
        bool annual;  // an annual class occupies both semesters
    };

    struct Pool {
        std::vector<int> members;  // teacher or room codes
        // Index of the member chosen last. Searches begin there, so one teacher or room tends to
        // be filled up before the next is tried.
        size_t hint = 0;
    };

    void writeFixedTables()
    {
        Insert campus(db_, "INSERT INTO instituicoes VALUES (?, ?)");
        for (const Campus& c : campuses)
            campus.row(c.code, c.name);
        Insert department(db_, "INSERT INTO uo_departamentos VALUES (?, ?, ?, ?)");
        for (const Department& d : departments) {
            // A department without a parent stores NULL rather than 0. The two calls are needed
            // because row picks the binding by the type of its argument, and a number and a null
            // have no common type here.
            if (d.parent)
                department.row(d.code, d.name, d.campus, d.parent);
            else
                department.row(d.code, d.name, d.campus, nullptr);
        }
        Insert course(db_, "INSERT INTO CURSOS VALUES (?, ?, ?, ?, ?, ?)");
        // Goes through QString because it converts accented letters too: \"Técnico\" becomes
        // \"TÉCNICO\", which byte-wise conversion of UTF-8 would not achieve.
        for (const Course& c : courses)
            course.row(c.code, c.name, QString::fromUtf8(c.name).toUpper().toStdString(), c.campus, c.department, c.type);
        Insert slot(db_, "INSERT INTO HORARIOS VALUES (?, ?, ?)");
        const std::string day = "1899-12-30 ";  // a time of day as the school's server holds it
        for (int s = 0; s < slotCount; ++s)
            slot.row(s + 1, day + lessonSlots[s].start, day + lessonSlots[s].end);
        Insert calendar(db_, "INSERT INTO CALENDARIOS VALUES (?, ?, ?, ?)");
        for (const Campus& c : campuses)
            for (int year : {currentYear_ - 1, currentYear_})
                for (int period : {1, 2}) {
                    // Codes run from 1 in loop order, four to a campus: campus 1 has 3 for the
                    // current year's first period, and campus 2 starts at 5. The size is read
                    // before the new entry is added.
                    const int code = int(calendars_.size()) + 1;
                    calendars_[{c.code, year, period}] = code;
                    calendar.row(code, year, period, c.code);
                }
        // Registers the pools that writeClass later looks up by campus and area. These rooms take
        // the first codes, ahead of all classrooms.
        for (const Laboratory& lab : laboratories)
            labs_[{lab.campus, lab.area}].members.push_back(addRoom(lab.campus, lab.name));
        // Gets a row but joins no pool, so no lesson is placed in it.
        addRoom(1, "AUDITÓRIO");
    }

    // The teacher registered last among those teaching at campus 1 this
    // semester has no name yet.
    void removeNewestName()
    {
        // Teacher codes rise in order of creation, so the highest one with a lesson in that
        // calendar is the latest arrival. Should nobody match, the subquery is NULL, the
        // comparison is not true for any row, and nothing changes.
        const std::string sql
            = "UPDATE PESSOAS SET NOME_PESSOA = NULL WHERE COD_PESSOA = ("
              "SELECT P.COD_PESSOA FROM PROFESSORES P, HORARIOS_PROFESSORES H"
              " WHERE H.COD_PROFESSOR = P.COD_PROFESSOR AND P.COD_INSTITUICAO = 1"
              " AND H.COD_CALENDARIO = "
              + std::to_string(calendars_.at({1, currentYear_, 1})) + " ORDER BY P.COD_PROFESSOR DESC LIMIT 1)";
        execWriting(db_, sql.c_str());
    }

    int addRoom(int campus, const std::string& name)
    {
        // Codes start at 1 and run across all campuses, which leaves 0 free to mean that no room
        // was found.
        const int code = ++roomCount_;
        insertRoom_.row(code, name, campus);
        return code;
    }

    int departmentFor(int campus, const char* area, int fallback) const
    {
        // The first match in table order wins. If no department of the campus lists the area, the
        // caller's fallback, the course's own department, takes the teacher.
        for (const Department& d : departments)
            if (d.campus == campus && hasArea(d.areas, area))
                return d.code;
        return fallback;
    }

    int disciplineCode(const std::string& name)
    {
        // One code per name for the whole school: \"Banco de Dados\" is a subject of several
        // courses but gets a single DISCIPLINAS row, which their offerings share.
        auto it = disciplines_.find(name);
        if (it != disciplines_.end())
            return it->second;
        // New names get 1000, 1003, 1006 and so on. The size must be read before the name is
        // added, or the series would start at 1003.
        const int code = 1000 + int(disciplines_.size()) * 3;
        disciplines_.emplace(name, code);
        insertDiscipline_.row(code, name);
        return code;
    }

    template <size_t N>
    const char* pick(const char* const (&list)[N])
    {
        return list[random_.below(int(N))];
    }

    // A Portuguese full name not given before: given name, maybe a middle name, two surnames.
    std::string newName()
    {
        for (;;) {
            const bool woman = random_.below(2) == 0;
            std::string name = woman ? pick(womenNames) : pick(menNames);
            // One name in three, on average, gets a middle name from the list that goes with the
            // given name.
            if (random_.below(3) == 0)
                name += std::string(" ") + (woman ? pick(womenMiddleNames) : pick(menMiddleNames));
            // The two surnames are drawn in separate statements because inside one expression the
            // compiler may choose the order of the calls, and the same seed could then give
            // different names.
            const std::string first = pick(surnames);
            const std::string last = pick(surnames);
            // Compares only the last words, so \"Silva\" with \"da Silva\" is rejected as a
            // repeat. For a surname without a blank, rfind gives npos, which plus 1 wraps to 0 and
            // takes the whole text.
            if (first.substr(first.rfind(' ') + 1) == last.substr(last.rfind(' ') + 1))
                continue;
            name += " " + first + " " + last;
            // A name already given is not inserted again, and the loop draws afresh. It ends only
            // while unused combinations remain.
            if (names_.insert(name).second)
                return name;
        }
    }

    int newTeacher(int campus, int department)
    {
        const int index = teacherCount_++;
        const int code = 101 + index;
        // Each teacher has a band of seven numbers, so codes look irregular yet cannot collide:
        // index 0 falls in 20000 to 20006, index 1 in 20007 to 20013. The registration below works
        // the same way with bands of 137.
        const int person = 20000 + index * 7 + random_.below(7);
        insertPerson_.row(person, newName());
        const std::string registration = std::to_string(1100000 + index * 137 + random_.below(137));
        insertTeacher_.row(code, campus, person, registration, department);
        return code;
    }

    // Busy keys: who or what, year, semester (1, 2), day, slot.
    static std::uint64_t key(int who, int year, int semester, Time t)
    {
        // Packs the parts like digits of a number, so different bookings give different keys as
        // long as year is below 4096, semester below 4, day below 8 and slot below 32. Widening
        // one of them means raising its multiplier.
        return ((((std::uint64_t(who) * 4096 + std::uint64_t(year)) * 4 + std::uint64_t(semester)) * 8
                 + std::uint64_t(t.day))
                * 32)
               + std::uint64_t(t.slot);
    }

    std::vector<int> semesters(const Term& term) const
    {
        // Everything that checks or books time goes through this list, so an annual class is
        // tested and marked in both semesters.
        return term.annual ? std::vector<int>{1, 2} : std::vector<int>{term.period};
    }

    bool isFree(const std::unordered_set<std::uint64_t>& busy, int who, const Term& term,
                const std::vector<Time>& times) const
    {
        // One clash in either semester is enough to refuse. Because annual classes are booked in
        // semester 2 as well, classes written later for period 2 find those teachers and rooms
        // taken.
        for (int s : semesters(term))
            for (const Time& t : times)
                if (busy.count(key(who, term.year, s, t)))
                    return false;
        return true;
    }

    void occupy(std::unordered_set<std::uint64_t>& busy, int who, const Term& term, const std::vector<Time>& times)
    {
        for (int s : semesters(term))
            for (const Time& t : times)
                busy.insert(key(who, term.year, s, t));
    }

    // Reuses the busy key with day and slot 0 as a per-semester key. Returns a reference to the
    // counter, which is created at zero on first use; that is why canTeach cannot be const.
    int& load(int teacher, const Term& term, int semester) { return load_[key(teacher, term.year, semester, {0, 0})]; }

    bool canTeach(int teacher, const Term& term, const std::vector<Time>& times, int exclude)
    {
        // exclude keeps one person from being both teachers of a paired lesson. 0 excludes nobody,
        // since teacher codes start at 101.
        if (teacher == exclude || !isFree(teacherBusy_, teacher, term, times))
            return false;
        // With 14 lessons already given, a subject of 2 still fits the limit of 16, but one of 4
        // does not. For an annual class both semesters must have room.
        for (int s : semesters(term))
            if (load(teacher, term, s) + int(times.size()) > teacherLoad)
                return false;
        return true;
    }

    // A teacher of the department free at every time, or a new one.
    int teacherFor(int campus, int department, const Term& term, const std::vector<Time>& times, int exclude)
    {
        // Pools are kept by department, not by subject, so a teacher may be given any area that
        // the department holds.
        Pool& pool = teacherPools_[{campus, department}];
        const size_t n = pool.members.size();
        // Looks at no more than 40 members from the hint on, wrapping round the end, which bounds
        // the search in a large pool. An empty pool skips the loop, so the remainder by n is never
        // taken with n at 0.
        for (size_t tried = 0; tried < std::min<size_t>(n, 40); ++tried) {
            const size_t i = (pool.hint + tried) % n;
            if (canTeach(pool.members[i], term, times, exclude)) {
                pool.hint = i;
                return take(pool.members[i], term, times);
            }
        }
        // A newcomer needs no check: there are no bookings yet, and a subject has at most 4
        // lessons a week against the limit of 16.
        const int teacher = newTeacher(campus, department);
        pool.members.push_back(teacher);
        pool.hint = pool.members.size() - 1;
        return take(teacher, term, times);
    }

    int take(int teacher, const Term& term, const std::vector<Time>& times)
    {
        // Bookings and load are updated together, because canTeach relies on both to judge the
        // next request.
        occupy(teacherBusy_, teacher, term, times);
        for (int s : semesters(term))
            load(teacher, term, s) += int(times.size());
        return teacher;
    }

    // A room of the pool free at every time; a new classroom when grow is set, else 0.
    int roomFrom(Pool& pool, int campus, const Term& term, const std::vector<Time>& times, bool grow)
    {
        // Searches like teacherFor but does not book the room: the caller does so once it knows
        // which lessons are really held there.
        const size_t n = pool.members.size();
        for (size_t tried = 0; tried < std::min<size_t>(n, 40); ++tried) {
            const size_t i = (pool.hint + tried) % n;
            if (isFree(roomBusy_, pool.members[i], term, times)) {
                pool.hint = i;
                return pool.members[i];
            }
        }
        // Laboratories are a fixed stock, so the caller has to cope with 0.
        if (!grow)
            return 0;
        // Block A on campus 1, B on campus 2, ...: "B-202".
        const int room = addRoom(campus, std::string(1, char('A' + campus - 1)) + "-"
                                             + std::to_string(campus * 100 + int(pool.members.size()) + 1));
        // The name above takes its number from the pool's size before this addition. With one
        // classroom already on campus 2 it is 200 + 1 + 1, hence \"B-202\".
        pool.members.push_back(room);
        pool.hint = pool.members.size() - 1;
        return room;
    }

    // The lesson times of a class: blocks of two consecutive slots of its shift,
    // Monday to Friday, and with saturday set Saturday too (morning for night classes).
    std::vector<std::pair<Time, Time>> blocksOf(char shift, bool saturday)
    {
        // Slot index at which the shift begins in lessonSlots; whatever is not M or V counts as
        // night.
        const int first = shift == 'M' ? 0 : shift == 'V' ? 6 : 12;
        // Six slots make three blocks a day, the four night slots two. Weekdays thus offer 15
        // blocks, or 10 at night.
        const int perDay = shift == 'N' ? 2 : 3;
        std::vector<std::pair<Time, Time>> blocks;
        for (int day = 2; day <= 6; ++day)
            for (int b = 0; b < perDay; ++b)
                blocks.push_back({{day, first + 2 * b}, {day, first + 2 * b + 1}});
        // A Fisher-Yates shuffle: each step swaps the last open place with a random one up to and
        // including itself, so a class's subjects spread over the week.
        for (size_t i = blocks.size(); i > 1; --i)
            std::swap(blocks[i - 1], blocks[size_t(random_.below(int(i)))]);
        if (saturday) {  // taken first, so that a class with free periods still meets on Saturday
            // Slot 0 puts a night class in the morning; the other shifts keep their usual hours.
            // Inserting block 1 and then block 0 at the front leaves them in time order, ahead of
            // the weekdays.
            const int start = shift == 'N' ? 0 : first;
            for (int b = 1; b >= 0; --b)
                blocks.insert(blocks.begin(), {{7, start + 2 * b}, {7, start + 2 * b + 1}});
        }
        return blocks;
    }

    struct Offering {
        std::string name;
        const Subject* subject;
    };

    // The subjects of one class: the numbered high-school subjects of its series,
    // then its share of the course's own subjects.
    std::vector<Offering> curriculum(const Course& course, int level, int capacity) const
    {
        std::vector<Offering> chosen;
        int lessons = 0;
        auto add = [&](std::string name, const Subject& s) {
            // Skips a subject that does not fit but goes on to try later, smaller ones. Keeping
            // the total within capacity is what stops writeClass from running past the end of its
            // blocks.
            if (lessons + s.weekly <= capacity) {
                chosen.push_back({std::move(name), &s});
                lessons += s.weekly;
            }
        };
        const std::vector<Subject>& own = *course.subjects;
        if (course.type == 1) {
            for (const Subject& s : highSchool)
                add(std::string(s.name) + " " + roman(level), s);
            // A third of the list, rounded up: 6 subjects give 2 and 7 would give 3, with the
            // bound in the loop cutting the last series short.
            const size_t share = (own.size() + 2) / 3;
            for (size_t i = share * size_t(level - 1); i < std::min(own.size(), share * size_t(level)); ++i)
                add(own[i].name, own[i]);
        } else {
            // Each level moves on five subjects and wraps round the list. With ten, level 2 gets
            // indexes 5 to 9; level 3 starts at 10, returns to 0 to 4, and adds \" II\" because 10
            // / 10 is above 0.
            const size_t start = size_t(level - 1) * 5;
            for (size_t j = 0; j < 5; ++j) {
                const size_t i = (start + j) % own.size();
                const bool second = (start + j) / own.size() > 0;
                add(second ? std::string(own[i].name) + " II" : std::string(own[i].name), own[i]);
            }
        }
        return chosen;
    }

    bool budgeted(const Term& term) const
    {
        // Only this one term is limited and topped up. A budget of zero or less switches that off,
        // and each term then gets a single section per level.
        return budget_ > 0 && term.campus == 1 && term.year == currentYear_ && term.period == 1;
    }

    void writeTerm(int campus, int year, int period)
    {
        for (const Course& course : courses) {
            // Annual classes are created in period 1 alone; writing them again in period 2 would
            // duplicate a class that already holds both semesters.
            if (course.campus != campus || (course.type == 1 && period != 1))
                continue;
            const Term term{campus, year, period, course.type == 1};
            for (int level : levels(course, period))
                writeClass(course, term, level, 0);
        }
        const Term probe{campus, year, period, false};
        // The first pass gave each level its section 0. While the budget lasts, further rounds add
        // sections 1, 2 and so on, each round offering one more class to all levels of all
        // courses. Every class written adds at least one counted row, so the loop ends. For other
        // terms the condition fails at once.
        for (int section = 1; budgeted(probe) && used_ < budget_; ++section) {
            for (const Course& course : courses) {
                if (course.campus != campus)
                    continue;
                const Term term{campus, year, period, course.type == 1};
                for (int level : levels(course, period))
                    if (used_ < budget_)
                        writeClass(course, term, level, section);
            }
        }
    }

    static std::vector<int> levels(const Course& course, int period)
    {
        if (course.type == 1)
            return {1, 2, 3};
        // Half-yearly courses run odd levels in the first period and even ones in the second.
        return period == 1 ? std::vector<int>{1, 3} : std::vector<int>{2, 4};
    }

    static std::string sectionName(int section)
    {
        // 0 gives \"A\", 25 gives \"Z\", and 26 gives \"-27\"; the hyphen keeps that number apart
        // from the level, as in \"INF1-27\".
        return section < 26 ? std::string(1, char('A' + section)) : "-" + std::to_string(section + 1);
    }

    void writeClass(const Course& course, const Term& term, int level, int section)
    {
        // A small budget can run out during the first pass already, and this keeps the remaining
        // classes from being created empty.
        if (budgeted(term) && used_ >= budget_)
            return;
        const int classCode = 3000 + ++classCount_;
        insertClass_.row(classCode, std::string(course.prefix) + std::to_string(level) + sectionName(section), term.year,
                         term.period, std::string(1, course.shift), course.code, term.campus);
        // Throws if the term was not registered by writeFixedTables.
        const int calendar = calendars_.at({term.campus, term.year, term.period});

        // The first class of each course in a term has Saturday lessons; further sections by lot.
        const bool saturday = section == 0 ? level == levels(course, term.period).front() : random_.below(2) == 0;
        std::vector<std::pair<Time, Time>> blocks = blocksOf(course.shift, saturday);
        // Two lessons to a block: a day class with Saturday has 17 blocks and room for 34 lessons.
        const std::vector<Offering> offerings = curriculum(course, level, int(blocks.size()) * 2);

        // Share the blocks out: each offering takes weekly / 2 of them.
        std::vector<std::vector<Time>> timesOf(offerings.size());
        // Runs on across the offerings, so no block is given out twice. The first offering, with 4
        // lessons, takes the first two blocks, which are the Saturday ones if there are any.
        // Blocks left at the end are the class's free periods.
        size_t next = 0;
        for (size_t o = 0; o < offerings.size(); ++o)
            for (int b = 0; b < offerings[o].subject->weekly / 2; ++b, ++next) {
                timesOf[o].push_back(blocks[next].first);
                timesOf[o].push_back(blocks[next].second);
            }
        std::vector<Time> all;
        for (const auto& t : timesOf)
            all.insert(all.end(), t.begin(), t.end());
        // The home room must be free at all the class's times, even those planned for a
        // laboratory, so that it can take any lesson for which no laboratory is found. It is not
        // booked yet.
        const int home = roomFrom(classrooms_[term.campus], term.campus, term, all, true);

        for (size_t o = 0; o < offerings.size(); ++o) {
            const Subject& subject = *offerings[o].subject;
            std::vector<Time>& times = timesOf[o];
            // Lessons are written in weekday order, and a budget that ends midway keeps the
            // earliest ones. The shuffled blocks would otherwise decide.
            std::sort(times.begin(), times.end(),
                      [](Time a, Time b) { return a.day != b.day ? a.day < b.day : a.slot < b.slot; });
            const int offering = ++offeringCount_;
            insertOffering_.row(offering, disciplineCode(offerings[o].name), calendar, classCode, term.campus, term.year);
            const int department = departmentFor(term.campus, subject.area, course.department);
            const int first = teacherFor(term.campus, department, term, times, 0);
            // The first teacher is already booked at these times and is also passed as the one to
            // exclude; 0 means the lesson has a single teacher.
            const int second = subject.pair ? teacherFor(term.campus, department, term, times, first) : 0;
            int room = 0;
            if (subject.lab) {
                auto lab = labs_.find({term.campus, subject.area});
                if (lab != labs_.end())
                    room = roomFrom(lab->second, term.campus, term, times, false);
            }
            if (!room)
                room = home;
            // Books only the room actually used, so while the class is in a laboratory its home
            // room stays open to other classes.
            occupy(roomBusy_, room, term, times);
            for (const Time& t : times) {
                // Leaves the class as it stands, without its remaining lessons and offerings, so
                // that the term stops exactly at the budget.
                if (budgeted(term) && used_ >= budget_)
                    return;
                insertLesson_.row(t.slot + 1, offering, t.day, room);
                insertAssignment_.row(t.slot + 1, offering, t.day, first, calendar);
                // The budget counts rows of HORARIOS_PROFESSORES, not lessons: a lesson with two
                // teachers uses two.
                if (budgeted(term))
                    ++used_;
                // Checked again because the first teacher's row may have used up the budget. With
                // 5 allowed and 4 written, the first teacher makes 5 and the second is left out.
                if (second && !(budgeted(term) && used_ >= budget_)) {
                    insertAssignment_.row(t.slot + 1, offering, t.day, second, calendar);
                    if (budgeted(term))
                        ++used_;
                }
            }
        }
    }

    sqlite3* db_;
    Random random_;
    int budget_;
    // Rows counted so far in the one budgeted term.
    int used_ = 0;
    int currentYear_;
    Insert insertPerson_;
    Insert insertTeacher_;
    Insert insertRoom_;
    Insert insertDiscipline_;
    Insert insertClass_;
    Insert insertOffering_;
    Insert insertLesson_;
    Insert insertAssignment_;

    std::map<std::tuple<int, int, int>, int> calendars_;
    // The area is held as std::string so that lookups compare the text and not the address of a
    // literal.
    std::map<std::pair<int, std::string>, Pool> labs_;
    std::map<int, Pool> classrooms_;
    std::map<std::pair<int, int>, Pool> teacherPools_;
    std::unordered_map<std::string, int> disciplines_;
    std::set<std::string> names_;
    // Teachers and rooms need separate sets because their codes overlap, and one set would confuse
    // teacher 101 with room 101.
    std::unordered_set<std::uint64_t> teacherBusy_;
    std::unordered_set<std::uint64_t> roomBusy_;
    std::unordered_map<std::uint64_t, int> load_;
    int teacherCount_ = 0;
    int roomCount_ = 0;
    int classCount_ = 0;
    int offeringCount_ = 0;
};

}  // namespace

void execWriting(sqlite3* db, const char* sql)
{
    // Runs all the statements in sql, separated by semicolons, and stops at the first that fails.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

void writeSchoolDatabase(const QString& path, const std::function<void(sqlite3*)>& fill)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(target.absolutePath()));
    // Placed beside the target so that the final rename stays within one file system. Until
    // auto-removal is switched off, an exception on the way out deletes this file and leaves the
    // target untouched.
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw Error(QStringLiteral("Não foi possível criar %1: %2").arg(temp.fileTemplate(), temp.errorString()));
    // Closes the handle but keeps the file and its name, which SQLite then opens for itself.
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tempName.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // SQLite usually provides a handle even when opening fails. The message belongs to it, so
        // it is copied before the close.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw Error(QStringLiteral("Não foi possível gravar a escola de demonstração: %1").arg(message));
    }
    try {
        // Gives up rollback and flushing to disk for speed. A failed run is not repaired, only
        // thrown away with its temporary file.
        execWriting(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
        fill(db);
    } catch (...) {
        // By now unwinding has destroyed the statements held by fill's local objects, so the
        // connection can close before the error travels on.
        sqlite3_close(db);
        throw;
    }
    // Fails if fill left a statement open. The file must be closed before it is renamed, so that
    // it is complete under its final name.
    if (sqlite3_close(db) != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível gravar a escola de demonstração: %1").arg(temp.fileName()));
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw Error(QStringLiteral("Não foi possível gravar %1: %2")
                        .arg(target.absoluteFilePath(), QString::fromLocal8Bit(std::strerror(errno))));
    // From here on the file is the finished database under its new name, and temp no longer has
    // anything to clean up.
    temp.setAutoRemove(false);
}

void writeDemoSchool(const QString& path, const DemoSchoolOptions& options)
{
    writeSchoolDatabase(path, [&options](sqlite3* db) {
        // One transaction round all the inserts spares a commit for each row.
        execWriting(db, "BEGIN");
        createSchoolTables(db);
        // A temporary, destroyed at the end of this statement, so its prepared inserts are
        // finalized before the indexes are built.
        SchoolWriter(db, options).write();
        // Building the indexes after the rows is cheaper than updating them at every insert.
        createSchoolIndexes(db);
        // ANALYZE comes last because it gathers the query planner's statistics from the filled
        // tables and their indexes.
        execWriting(db, "COMMIT; ANALYZE");
    });
}
