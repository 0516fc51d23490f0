-- Fixture for the Dapodik database: the students of SMP Negeri 2 Karangsari
-- (same ids as rapor_seed.sql) and the region tree of their villages.
-- Load after dapodik_schema.sql:
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/dapodik_seed.sql
--
-- What the address pull meets here:
--   * 28 students with a street (total), 27 of them in the report-card
--     database: a1000000-0000-4000-8000-000000000099 exists only here.
--   * student 25 has a NULL street and is not read at all; students 27 and
--     30 have no Dapodik row, so their report-card address stays as it is.
--   * RT/RW as typed by operators: '7', ' 12', NULL, 'abc', '-3', '', '5A',
--     '1234', '04 '.
--   * street with blanks around it (student 03), a village stored with the
--     "Desa/Kel. " prefix already (Cibening), a student without a region code
--     (07: region text 'Desa/Kel. , , ') and one with an unknown code (08).

BEGIN;

INSERT INTO ref.mst_wilayah (kode_wilayah, nama, id_level_wilayah, mst_kode_wilayah) VALUES
('280000  ', 'Prov. Priangan Timur',  1, NULL),
('280500  ', 'Kab. Karangsari',       2, '280000  '),
('280501  ', 'Kec. Karangsari',       3, '280500  '),
('280502  ', 'Kec. Sukamulya',        3, '280500  '),
('28050101', 'Karangsari',            4, '280501  '),
('28050102', 'Desa/Kel. Cibening',    4, '280501  '),
('28050201', 'Sukamulya',             4, '280502  '),
('28050202', 'Mekarjaya',             4, '280502  '),
-- A second regency, for the addresses of the large school.
('281000  ', 'Kota Banjarwangi',      2, '280000  '),
('281001  ', 'Kec. Banjarwangi Utara',3, '281000  '),
('28100101', 'Sukajadi',              4, '281001  '),
('28100102', 'Desa/Kel. Margaluyu',   4, '281001  ');

-- Composed addresses (as the pull writes them) are noted for a few rows.
INSERT INTO peserta_didik (peserta_didik_id, nama, nisn, jenis_kelamin, tanggal_lahir, alamat_jalan, rt, rw, kode_wilayah) VALUES
-- 'Jl. Melati No. 4, RT/RW 007/003, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari'
('a1000000-0000-4000-8000-000000000001', 'ZAHRA AULIA PUTRI',     '0128450101', 'P', '2012-05-14', 'Jl. Melati No. 4',          '7',    '3',   '28050101'),
-- 'Kp. Cikadu, RT/RW 012/004, Desa/Kel. Cibening, Kec. Karangsari, Kab. Karangsari'
('a1000000-0000-4000-8000-000000000002', 'AHMAD RIZKI MAULANA',   '0128450102', 'L', '2012-09-03', 'Kp. Cikadu',                ' 12',  '04 ', '28050102'),
-- 'Jl. Kenanga No. 7, RT/RW 000/000, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari'
('a1000000-0000-4000-8000-000000000003', 'BAGAS PRASETYO',        '0128450103', 'L', '2012-01-22', '  Jl. Kenanga No. 7  ',     NULL,   NULL,  '28050101'),
-- 'Jl. Mawar No. 9, RT/RW 000/002, Desa/Kel. Sukamulya, Kec. Sukamulya, Kab. Karangsari'
('a1000000-0000-4000-8000-000000000004', 'CITRA DEWI ANGGRAINI',  '0128450104', 'P', '2012-11-30', 'Jl. Mawar No. 9',           'abc',  '2',   '28050201'),
-- 'Kp. Babakan, RT/RW -03/001, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari'
('a1000000-0000-4000-8000-000000000005', 'DIMAS SAPUTRA',         '0128450105', 'L', '2012-07-07', 'Kp. Babakan',               '-3',   '1',   '28050101'),
('a1000000-0000-4000-8000-000000000006', 'EKA NURHALIZA',         '0128450106', 'P', '2012-03-19', 'Jl. Anggrek No. 12',        '',     '',    '28050202'),
-- 'Jl. Sawo No. 1, RT/RW 000/005, Desa/Kel. , , '
('a1000000-0000-4000-8000-000000000007', 'FAJAR RAMADHAN',        '0128450107', 'L', '2012-12-25', 'Jl. Sawo No. 1',            '5A',   '05',  NULL),
('a1000000-0000-4000-8000-000000000008', 'GITA PERMATASARI',      '0128450108', 'P', '2012-06-01', 'Perum Griya Asri Blok C-3', '1234', '010', '99999999'),
('a1000000-0000-4000-8000-000000000009', 'HENDRA KURNIAWAN',      '0118450109', 'L', '2011-02-17', 'Jl. Raya Karangsari No. 88','2',    '1',   '28050101'),
('a1000000-0000-4000-8000-000000000010', 'INDAH SARI WULANDARI',  '0128450110', 'P', '2012-08-08', 'Dusun Cikoneng',            '3',    '6',   '28050102'),
('a1000000-0000-4000-8000-000000000011', 'JOKO SUSILO',           '0118450111', 'L', '2011-04-10', 'Jl. Pahlawan No. 21',       '1',    '1',   '28050101'),
('a1000000-0000-4000-8000-000000000012', 'KARTIKA SARI',          '0118450112', 'P', '2011-10-05', 'Jl. Cempaka No. 3',         '4',    '2',   '28050101'),
('a1000000-0000-4000-8000-000000000013', 'LUKMAN HAKIM',          '0118450113', 'L', '2011-01-29', 'Kp. Sukamaju',              '3',    '1',   '28050201'),
('a1000000-0000-4000-8000-000000000014', 'MAYA PUSPITA',          '0118450114', 'P', '2011-06-16', 'Jl. Flamboyan No. 9',       '5',    '3',   '28050201'),
('a1000000-0000-4000-8000-000000000015', 'NANDA PRATIWI',         '0118450115', 'P', '2011-09-09', 'Jl. Dahlia No. 15',         '2',    '2',   '28050202'),
('a1000000-0000-4000-8000-000000000016', 'OKI SETIAWAN',          '0118450116', 'L', '2011-03-03', 'Kp. Cibening',              '4',    '2',   '28050102'),
('a1000000-0000-4000-8000-000000000017', 'PUTRI RAHMAWATI',       '0118450117', 'P', '2011-12-12', 'Jl. Mawar No. 2',           '6',    '3',   '28050101'),
('a1000000-0000-4000-8000-000000000018', 'RANGGA ADITYA',         '0118450118', 'L', '2011-07-27', 'Jl. Cendana No. 10',        '1',    '4',   '28050201'),
('a1000000-0000-4000-8000-000000000019', 'SALSABILA NUR FADILAH', '0118450119', 'P', '2011-05-21', 'Jl. Kamboja No. 6',         '2',    '5',   '28050202'),
('a1000000-0000-4000-8000-000000000020', 'TEGUH WIBOWO',          '0118450120', 'L', '2011-11-11', 'Jl. Teratai No. 1',         '8',    '2',   '28050101'),
('a1000000-0000-4000-8000-000000000021', 'UMI KALSUM',            '0108450121', 'P', '2010-02-02', 'Kp. Mekarjaya',             '2',    '3',   '28050202'),
('a1000000-0000-4000-8000-000000000022', 'VINA OKTAVIANI',        '0108450122', 'P', '2010-10-10', 'Jl. Sukamulya No. 30',      '1',    '1',   '28050201'),
('a1000000-0000-4000-8000-000000000023', 'WAHYU HIDAYAT',         '0108450123', 'L', '2010-04-18', 'Jl. Sukamulya No. 31',      '1',    '1',   '28050201'),
('a1000000-0000-4000-8000-000000000024', 'YOGA PAMUNGKAS',        '0108450124', 'L', '2010-08-31', 'Kp. Ciseureuh',             '1',    '1',   '28050102'),
('a1000000-0000-4000-8000-000000000025', 'YUSUF MAULANA',         '0108450125', 'L', '2010-06-06', NULL,                        '3',    '2',   '28050101'),
('a1000000-0000-4000-8000-000000000026', 'ADI NUGROHO',           '0108450126', 'L', '2010-01-15', 'Jl. Kenari No. 11',         '9',    '4',   '28050101'),
('a1000000-0000-4000-8000-000000000028', 'RAFI ARDIANSYAH',       NULL,         'L', '2012-04-04', 'Kp. Leuwisari',             '2',    '7',   '28050202'),
('a1000000-0000-4000-8000-000000000029', 'AGUS SALIM',            '0098450129', 'L', '2009-09-19', 'Jl. Merpati No. 8',         '3',    '3',   '28050101'),
-- Registered in Dapodik only (a student who moved in but is not in the report-card database yet).
('a1000000-0000-4000-8000-000000000099', 'NADIA PUTRI UTAMI',     '0128450199', 'P', '2012-10-20', 'Jl. Pinus No. 2',           '1',    '2',   '28050201');

COMMIT;
