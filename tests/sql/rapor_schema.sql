-- Report-card database (dbraporkemdikbud25): the tables Sorvanta Wirantu Helper
-- reads and writes, with the types the report-card application uses.
--
-- Load into an empty database as a superuser:
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/rapor_schema.sql
--
-- Notes on the choices made here:
-- * Row ids are uuid without a default: the report-card application and this
--   program both make new ids with uuid_generate_v4() from "uuid-ossp".
-- * Codes inherited from Dapodik (jenis_rombel, tingkat_pendidikan_id,
--   jenis_ptk_id, status_keaktifan_id, jenis_keluar_id) are numeric(2,0), as
--   Dapodik keeps them; flags and small counters are smallint. Statements
--   compare them both with 1 and with '1', and read them as integers.
-- * semester_id is the five-character text key ("20251"); tahun_ajaran_id is
--   text too, so an empty school-year id compares without error.
-- * Foreign keys are few on purpose: other programs write these tables, so
--   memberships, report rows and assignments may point at rows that are gone.
--   Only a teacher's complement rows and registrations require the teacher.

CREATE EXTENSION IF NOT EXISTS "uuid-ossp";

CREATE TABLE semester (
    semester_id     varchar(5)   PRIMARY KEY,
    tahun_ajaran_id varchar(4),
    nama_semester   varchar(50),
    semester        smallint,
    periode_aktif   text         DEFAULT '0'
);

CREATE TABLE user_login (
    userid      varchar(50)  PRIMARY KEY,
    email       varchar(100),
    password    varchar(255),
    salt        varchar(64),
    nama        varchar(100),
    level       varchar(30),
    is_active   smallint     DEFAULT 1,
    last_login  timestamp
);

CREATE TABLE tabel_sekolah (
    sekolah_id  uuid         PRIMARY KEY,
    nama        varchar(100),
    npsn        varchar(8),
    alamat      text,
    kode_pos    varchar(5),
    nm_kepsek   varchar(100),
    nip_kepsek  varchar(18)
);

CREATE TABLE tabel_kurikulum (
    kurikulum_id    smallint     PRIMARY KEY,
    nama_kurikulum  varchar(100)
);

CREATE TABLE tabel_siswa (
    peserta_didik_id  uuid         PRIMARY KEY,
    nm_siswa          varchar(100),
    nis               varchar(20),
    nisn              varchar(10),
    jenis_kelamin     varchar(1),
    tempat_lahir      varchar(50),
    tanggal_lahir     date,
    nama_ayah         varchar(100),
    nama_ibu          varchar(100),
    alamat_siswa      text
);

-- The student's complementary family data; one row per student is the rule,
-- but nothing enforces it (other programs insert here too).
CREATE TABLE tabel_siswa_pelengkap (
    pelengkap_siswa_id  uuid         PRIMARY KEY,
    peserta_didik_id    uuid,
    status_dalam_kel    varchar(50),
    anak_ke             integer,
    sekolah_asal        varchar(100),
    diterima_kelas      varchar(10),
    diterima_tanggal    date,
    alamat_ortu         text,
    telepon_ortu        varchar(20),
    pekerjaan_ayah      varchar(50),
    pekerjaan_ibu       varchar(50),
    alamat_wali         text,
    telepon_wali        varchar(20)
);
CREATE INDEX tabel_siswa_pelengkap_pd ON tabel_siswa_pelengkap (peserta_didik_id);

CREATE TABLE tabel_ptk (
    ptk_id               uuid          PRIMARY KEY,
    nama                 varchar(100),
    nip                  varchar(18),
    nuptk                varchar(16),
    jenis_kelamin        varchar(1),
    tempat_lahir         varchar(50),
    tanggal_lahir        date,
    jenis_ptk_id         numeric(2,0),
    status_keaktifan_id  numeric(2,0),
    soft_delete          smallint,
    email                varchar(100)
);

CREATE TABLE tabel_ptk_pelengkap (
    ptk_pelengkap_id  uuid         PRIMARY KEY,
    ptk_id            uuid         NOT NULL REFERENCES tabel_ptk (ptk_id),
    gelar_depan       varchar(30),
    gelar_belakang    varchar(60)
);
CREATE INDEX tabel_ptk_pelengkap_ptk ON tabel_ptk_pelengkap (ptk_id);

-- A teacher's registration at the school for one school year.
CREATE TABLE tabel_ptk_terdaftar (
    ptk_terdaftar_id  uuid         PRIMARY KEY,
    ptk_id            uuid         NOT NULL REFERENCES tabel_ptk (ptk_id),
    sekolah_id        uuid,
    tahun_ajaran_id   varchar(4),
    nomor_surat_tugas varchar(80),
    jenis_keluar_id   numeric(2,0),
    soft_delete       smallint     DEFAULT 0
);
CREATE INDEX tabel_ptk_terdaftar_ptk ON tabel_ptk_terdaftar (ptk_id);

-- A class (rombongan belajar) of one semester. ptk_id is the homeroom
-- teacher's own ptk_id (not a registration) and may name no teacher at all.
CREATE TABLE tabel_kelas (
    rombongan_belajar_id   uuid          PRIMARY KEY,
    semester_id            varchar(5),
    nm_kelas               varchar(30),
    jenis_rombel           numeric(2,0),
    tingkat_pendidikan_id  numeric(2,0),
    kurikulum_id           smallint,
    ptk_id                 uuid,
    ruang                  varchar(30)
);
CREATE INDEX tabel_kelas_semester ON tabel_kelas (semester_id);

CREATE TABLE tabel_anggotakelas (
    anggota_rombel_id     uuid         PRIMARY KEY,
    peserta_didik_id      uuid,
    semester_id           varchar(5),
    rombongan_belajar_id  uuid,
    jenis_pendaftaran_id  numeric(2,0)
);
CREATE INDEX tabel_anggotakelas_rombel ON tabel_anggotakelas (rombongan_belajar_id);
CREATE INDEX tabel_anggotakelas_pd ON tabel_anggotakelas (peserta_didik_id, semester_id);

-- A subject taught in a class. ptk_terdaftar_id normally holds a
-- registration id; older data sometimes holds the teacher's ptk_id instead.
CREATE TABLE tabel_pembelajaran (
    pembelajaran_id        uuid          PRIMARY KEY,
    semester_id            varchar(5),
    rombongan_belajar_id   uuid,
    mata_pelajaran_id      integer,
    nama_mata_pelajaran    varchar(100),
    ptk_terdaftar_id       uuid,
    jam_mengajar_per_minggu smallint,
    status_di_kurikulum    smallint
);
CREATE INDEX tabel_pembelajaran_semester ON tabel_pembelajaran (semester_id);

-- Report data. The first three are keyed by student and semester, the last
-- three by membership; all carry the class id, which must follow a transfer.
-- The report-card application reads a student's report by those keys, so
-- each table has an index on its key (a class move updates through them).
CREATE TABLE tabel_cat_wali (
    id_cat_wali           uuid  PRIMARY KEY,
    peserta_didik_id      uuid,
    semester_id           varchar(5),
    rombongan_belajar_id  uuid,
    catatan               text
);
CREATE INDEX tabel_cat_wali_pd ON tabel_cat_wali (peserta_didik_id, semester_id);

CREATE TABLE tabel_nilai_formatif (
    id_nilai_formatif     uuid  PRIMARY KEY,
    peserta_didik_id      uuid,
    semester_id           varchar(5),
    rombongan_belajar_id  uuid,
    pembelajaran_id       uuid,
    nilai                 numeric(5,2)
);
CREATE INDEX tabel_nilai_formatif_pd ON tabel_nilai_formatif (peserta_didik_id, semester_id);

CREATE TABLE tabel_sumatif_pas (
    id_sumatif_pas        uuid  PRIMARY KEY,
    peserta_didik_id      uuid,
    semester_id           varchar(5),
    rombongan_belajar_id  uuid,
    pembelajaran_id       uuid,
    nilai                 numeric(5,2)
);
CREATE INDEX tabel_sumatif_pas_pd ON tabel_sumatif_pas (peserta_didik_id, semester_id);

CREATE TABLE tabel_deskripsi (
    id_deskripsi          uuid  PRIMARY KEY,
    anggota_rombel_id     uuid,
    rombongan_belajar_id  uuid,
    pembelajaran_id       uuid,
    deskripsi             text
);
CREATE INDEX tabel_deskripsi_anggota ON tabel_deskripsi (anggota_rombel_id);

CREATE TABLE tabel_deskripsi_tengah (
    id_deskripsi_tengah   uuid  PRIMARY KEY,
    anggota_rombel_id     uuid,
    rombongan_belajar_id  uuid,
    pembelajaran_id       uuid,
    deskripsi             text
);
CREATE INDEX tabel_deskripsi_tengah_anggota ON tabel_deskripsi_tengah (anggota_rombel_id);

CREATE TABLE tabel_ptspas (
    id_ptspas             uuid  PRIMARY KEY,
    anggota_rombel_id     uuid,
    rombongan_belajar_id  uuid,
    pembelajaran_id       uuid,
    nilai                 numeric(5,2)
);
CREATE INDEX tabel_ptspas_anggota ON tabel_ptspas (anggota_rombel_id);
