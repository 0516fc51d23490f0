-- Dapodik database (pendataan): the part of it the address pull reads.
--
-- Load into an empty database as a superuser:
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/dapodik_schema.sql
--
-- Region codes are char(8) and shorter codes are padded with blanks, which is
-- why the address query trims both sides of every code comparison. RT and RW
-- are free text typed by school operators: expect blanks, NULLs and letters.

CREATE TABLE peserta_didik (
    peserta_didik_id  uuid          PRIMARY KEY,
    nama              varchar(100)  NOT NULL,
    nisn              varchar(10),
    jenis_kelamin     char(1),
    tempat_lahir      varchar(32),
    tanggal_lahir     date,
    alamat_jalan      text,
    rt                text,
    rw                text,
    nama_dusun        varchar(60),
    desa_kelurahan    varchar(60),
    kode_wilayah      char(8),
    kode_pos          char(5),
    soft_delete       numeric(1,0)  NOT NULL DEFAULT 0
);

CREATE SCHEMA ref;

-- Region tree: province (level 1) > regency or city (2) > district (3) >
-- village (4); mst_kode_wilayah is the parent's code.
CREATE TABLE ref.mst_wilayah (
    kode_wilayah      char(8)       PRIMARY KEY,
    nama              varchar(80)   NOT NULL,
    id_level_wilayah  smallint      NOT NULL,
    mst_kode_wilayah  char(8),
    expired_date      date
);
CREATE INDEX mst_wilayah_induk ON ref.mst_wilayah (mst_kode_wilayah);
