-- Fixture for the report-card database: SMP Negeri 2 Karangsari, a small
-- fictional junior secondary school. Load after rapor_schema.sql:
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/rapor_seed.sql
--
-- Ids are fixed, readable UUIDs so tests can name rows directly:
--   school         5e000000-0000-4000-8000-000000000001
--   class          ce000000-0000-4000-8000-<semester>00000<code>
--                    code 7a 7b 8a 8b 9a (regular), 51 (Pramuka), 16 (Pengayaan)
--   student        a1000000-0000-4000-8000-0000000000<NN>
--   complement     a3000000-0000-4000-8000-0000000000<NN>   (same NN as the student)
--   membership     a2000000-0000-4000-8000-<semester><slot>00<NN>
--                    slot 001 first regular class, 002 second regular class,
--                    051 the Pramuka group
--   teacher        b1000000-0000-4000-8000-0000000000<TT>
--   teacher compl. b2000000-0000-4000-8000-0000000000<TT>
--   registration   b3000000-0000-4000-8000-<year>000000<TT>  (year 0000: NULL year;
--                    b3000000-0000-4000-8000-202500000102 is T02's second one)
--   assignment     b4000000-0000-4000-8000-<semester><class code>000<subject no>
--   report rows    d1..d6 prefixes, see the end of this file
--
-- Login accounts (user_login). H(x) is the SHA-512 digest of x as 128
-- lower-case hex digits; "gate" means refused before the password is looked at.
--
--   userid          password         stored password      salt        level            active  expected DoLogin outcome
--   admin           Rahasia#2025     plain                NULL        'Admin'          1       success, user "Administrator Sekolah"
--   operator        Operator2025     H(pw)                NULL        'admin'          1       success, user "Operator Sekolah"
--   tatausaha       TataUsaha!3      H(H(pw) || salt)     'k9Xv2qLm'  'Admin'          1       success, user "Staf Tata Usaha"
--   kurikulum       Kurikulum_4      H(pw || salt)        'Qz81rT'    'ADMIN'          1       success, user "Wakasek Kurikulum"
--   kepsek          Kepsek55         plain                ''          ' admin '        1       success, level echoed as ' admin '
--   bendahara       Bendahara9       H(pw)                ''          'Admin'          1       success; e-mail ' Bendahara@SMPN2Karangsari.sch.id '
--                                                                                             also finds it (any case, blanks around)
--   guru.ipa        GuruIpa6         plain                NULL        'Guru'           1       "Akses Ditolak" at the gate, even with a wrong password
--   administrator   Administrator11  plain                NULL        'Administrator'  1       "Akses Ditolak" at the gate
--   admin.lama      Lama777          plain                NULL        'Admin'          0       "Akun Tidak Aktif" (password not tested)
--   tanpa.level     TanpaLevel8      plain                NULL        NULL             1       wrong credentials (row unreadable)
--   hurufbesar      HurufBesar10     upper(H(pw))         NULL        'Admin'          1       wrong credentials (upper-case hex never matches)
--   tanpa.garam     TanpaGaram12     H(H(pw))             NULL        'Admin'          1       wrong credentials (the salted forms need a salt)
--
-- Any other user id (e.g. 'tidak.ada') gives wrong credentials.

BEGIN;

-- SHA-512 as lower-case hex, used only to store the fixture's digests.
CREATE FUNCTION pg_temp.h(t text) RETURNS text
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT encode(sha512(convert_to(t, 'UTF8')), 'hex') $$;

INSERT INTO tabel_sekolah (sekolah_id, nama, npsn, alamat, kode_pos, nm_kepsek, nip_kepsek) VALUES
('5e000000-0000-4000-8000-000000000001', 'SMP Negeri 2 Karangsari', '20287654',
 'Jl. Pendidikan No. 12, Karangsari', '46271', 'Dra. Sri Wahyuningsih, M.Pd.', '196805121994032007');

INSERT INTO semester (semester_id, tahun_ajaran_id, nama_semester, semester, periode_aktif) VALUES
('20241', '2024', '2024/2025 Ganjil', 1, '0'),
('20242', '2024', '2024/2025 Genap',  2, '0'),
('20251', '2025', '2025/2026 Ganjil', 1, '1');

INSERT INTO user_login (userid, email, password, salt, nama, level, is_active) VALUES
('admin',         'admin@smpn2karangsari.sch.id',          'Rahasia#2025',                              NULL,       'Administrator Sekolah', 'Admin',         1),
('operator',      NULL,                                    pg_temp.h('Operator2025'),                   NULL,       'Operator Sekolah',      'admin',         1),
('tatausaha',     NULL,                                    pg_temp.h(pg_temp.h('TataUsaha!3') || 'k9Xv2qLm'), 'k9Xv2qLm', 'Staf Tata Usaha', 'Admin',  1),
('kurikulum',     NULL,                                    pg_temp.h('Kurikulum_4' || 'Qz81rT'),        'Qz81rT',   'Wakasek Kurikulum',     'ADMIN',         1),
('kepsek',        NULL,                                    'Kepsek55',                                  '',         'Kepala Sekolah',        ' admin ',       1),
('bendahara',     ' Bendahara@SMPN2Karangsari.sch.id ',    pg_temp.h('Bendahara9'),                     '',         'Bendahara Sekolah',     'Admin',         1),
('guru.ipa',      'guru.ipa@smpn2karangsari.sch.id',       'GuruIpa6',                                  NULL,       'Bambang Hermawan',      'Guru',          1),
('administrator', NULL,                                    'Administrator11',                           NULL,       'Administrator Pusat',   'Administrator', 1),
('admin.lama',    NULL,                                    'Lama777',                                   NULL,       'Admin Lama',            'Admin',         0),
('tanpa.level',   NULL,                                    'TanpaLevel8',                               NULL,       'Tanpa Level',           NULL,            1),
('hurufbesar',    NULL,                                    upper(pg_temp.h('HurufBesar10')),            NULL,       'Huruf Besar',           'Admin',         1),
('tanpa.garam',   NULL,                                    pg_temp.h(pg_temp.h('TanpaGaram12')),        NULL,       'Tanpa Garam',           'Admin',         1);

INSERT INTO tabel_kurikulum (kurikulum_id, nama_kurikulum) VALUES
(101, 'Kurikulum Merdeka SMP'),
(102, 'Kurikulum 2013 SMP');

-- Teachers. T01-T10 come from Dapodik (status 1), T11-T13 are local (status 3).
--   T01 Suryanto           92, nip+nuptk, registered 2025, "Drs." / "M.Pd."
--   T02 Rina Marlina       92, nip NULL, registered twice for 2025
--   T03 Bambang Hermawan   92, nip '-' and nuptk '-' (not counted on the dashboard)
--   T04 Dewi Sartika       91, registered 2025 but jenis_keluar_id set
--   T05 Agus Firmansyah    92, nip '', nuptk set
--   T06 Lestari Handayani  92, no registration at all
--   T07 Heru Santoso       92, registered 2024 only
--   T08 Yuliana            11 (administration staff), registered 2025
--   T09 Wawan Kurniadi     92, soft_delete 1
--   T10 Nur Aini           92, registration with a NULL school year
--   T11 Fitri Handayani    local, active (soft_delete 0), registered 2025
--   T12 Rudi Hartono       local, pending (soft_delete 1), registered 2024
--   T13 Siti Nurjanah      local, active, registered 2024, no complement row
INSERT INTO tabel_ptk (ptk_id, nama, nip, nuptk, jenis_kelamin, tempat_lahir, tanggal_lahir, jenis_ptk_id, status_keaktifan_id, soft_delete) VALUES
('b1000000-0000-4000-8000-000000000001', 'Suryanto',          '197203151998031004', '4647750652200013', 'L', 'Karangsari',  '1972-03-15', 92, 1, 0),
('b1000000-0000-4000-8000-000000000002', 'Rina Marlina',      NULL,                 '2053763664300033', 'P', 'Tasikmalaya', '1985-07-21', 92, 1, 0),
('b1000000-0000-4000-8000-000000000003', 'Bambang Hermawan',  '-',                  '-',                'L', 'Garut',       '1980-11-02', 92, 1, 0),
('b1000000-0000-4000-8000-000000000004', 'Dewi Sartika',      '198706202010012015', '',                 'P', 'Ciamis',      '1987-06-20', 91, 1, 0),
('b1000000-0000-4000-8000-000000000005', 'Agus Firmansyah',   '',                   '5441768669130082', 'L', 'Karangsari',  '1990-01-09', 92, 1, 0),
('b1000000-0000-4000-8000-000000000006', 'Lestari Handayani', '196809301993032005', NULL,               'P', 'Kuningan',    '1968-09-30', 92, 1, 0),
('b1000000-0000-4000-8000-000000000007', 'Heru Santoso',      '197812122005011003', '9544756658200012', 'L', 'Banjar',      '1978-12-12', 92, 1, 0),
('b1000000-0000-4000-8000-000000000008', 'Yuliana',           '199204042019022001', NULL,               'P', 'Karangsari',  '1992-04-04', 11, 1, 0),
('b1000000-0000-4000-8000-000000000009', 'Wawan Kurniadi',    '198001012006041009', '3433758660200003', 'L', 'Majalengka',  '1980-01-01', 92, 1, 1),
('b1000000-0000-4000-8000-000000000010', 'Nur Aini',          '-',                  '7734761662210052', 'P', 'Sumedang',    '1984-04-02', 92, 1, 0),
('b1000000-0000-4000-8000-000000000011', 'Fitri Handayani',   NULL,                 NULL,               'P', 'Karangsari',  '1996-08-17', 92, 3, 0),
('b1000000-0000-4000-8000-000000000012', 'Rudi Hartono',      '199105052022211002', NULL,               'L', 'Cirebon',     '1991-05-05', 92, 3, 1),
('b1000000-0000-4000-8000-000000000013', 'Siti Nurjanah',     NULL,                 NULL,               'P', 'Karangsari',  '1998-02-11', 92, 3, 0);

INSERT INTO tabel_ptk_pelengkap (ptk_pelengkap_id, ptk_id, gelar_depan, gelar_belakang) VALUES
('b2000000-0000-4000-8000-000000000001', 'b1000000-0000-4000-8000-000000000001', 'Drs.', 'M.Pd.'),
('b2000000-0000-4000-8000-000000000002', 'b1000000-0000-4000-8000-000000000002', '',     'S.Pd.'),
('b2000000-0000-4000-8000-000000000003', 'b1000000-0000-4000-8000-000000000003', NULL,   'S.Si.'),
('b2000000-0000-4000-8000-000000000004', 'b1000000-0000-4000-8000-000000000004', '',     'S.Pd.'),
('b2000000-0000-4000-8000-000000000005', 'b1000000-0000-4000-8000-000000000005', NULL,   'S.Pd., Gr.'),
('b2000000-0000-4000-8000-000000000006', 'b1000000-0000-4000-8000-000000000006', 'Dra.', ''),
('b2000000-0000-4000-8000-000000000007', 'b1000000-0000-4000-8000-000000000007', '',     'S.Pd.'),
('b2000000-0000-4000-8000-000000000008', 'b1000000-0000-4000-8000-000000000008', NULL,   'A.Md.'),
('b2000000-0000-4000-8000-000000000009', 'b1000000-0000-4000-8000-000000000009', NULL,   'S.Pd.'),
('b2000000-0000-4000-8000-000000000010', 'b1000000-0000-4000-8000-000000000010', '',     'S.Ag.'),
('b2000000-0000-4000-8000-000000000011', 'b1000000-0000-4000-8000-000000000011', '',     'S.Pd.'),
('b2000000-0000-4000-8000-000000000012', 'b1000000-0000-4000-8000-000000000012', NULL,   NULL);

INSERT INTO tabel_ptk_terdaftar (ptk_terdaftar_id, ptk_id, sekolah_id, tahun_ajaran_id, jenis_keluar_id, soft_delete) VALUES
('b3000000-0000-4000-8000-202500000001', 'b1000000-0000-4000-8000-000000000001', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202500000002', 'b1000000-0000-4000-8000-000000000002', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202500000102', 'b1000000-0000-4000-8000-000000000002', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202500000003', 'b1000000-0000-4000-8000-000000000003', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202500000004', 'b1000000-0000-4000-8000-000000000004', '5e000000-0000-4000-8000-000000000001', '2025', 1,    0),
('b3000000-0000-4000-8000-202500000005', 'b1000000-0000-4000-8000-000000000005', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202400000007', 'b1000000-0000-4000-8000-000000000007', '5e000000-0000-4000-8000-000000000001', '2024', NULL, 0),
('b3000000-0000-4000-8000-202500000008', 'b1000000-0000-4000-8000-000000000008', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202500000009', 'b1000000-0000-4000-8000-000000000009', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-000000000010', 'b1000000-0000-4000-8000-000000000010', '5e000000-0000-4000-8000-000000000001', NULL,   NULL, 0),
('b3000000-0000-4000-8000-202500000011', 'b1000000-0000-4000-8000-000000000011', '5e000000-0000-4000-8000-000000000001', '2025', NULL, 0),
('b3000000-0000-4000-8000-202400000012', 'b1000000-0000-4000-8000-000000000012', '5e000000-0000-4000-8000-000000000001', '2024', NULL, 0),
('b3000000-0000-4000-8000-202400000013', 'b1000000-0000-4000-8000-000000000013', '5e000000-0000-4000-8000-000000000001', '2024', NULL, 0);

-- Classes. Both semesters of the example have the same seven groups:
-- five regular classes, the Pramuka group (kind 51) and a Pengayaan group
-- (kind 16) that has no members and a homeroom id naming no teacher.
INSERT INTO tabel_kelas (rombongan_belajar_id, semester_id, nm_kelas, jenis_rombel, tingkat_pendidikan_id, kurikulum_id, ptk_id, ruang) VALUES
('ce000000-0000-4000-8000-20251000007a', '20251', '7A', 1, 7, 101, 'b1000000-0000-4000-8000-000000000001', 'R-07'),
('ce000000-0000-4000-8000-20251000007b', '20251', '7B', 1, 7, 101, 'b1000000-0000-4000-8000-000000000002', 'R-08'),
('ce000000-0000-4000-8000-20251000008a', '20251', '8A', 1, 8, 101, 'b1000000-0000-4000-8000-000000000005', 'R-04'),
('ce000000-0000-4000-8000-20251000008b', '20251', '8B', 1, 8, 101, NULL,                                   'R-05'),
('ce000000-0000-4000-8000-20251000009a', '20251', '9A', 1, 9, 101, 'b1000000-0000-4000-8000-000000000006', 'R-01'),
('ce000000-0000-4000-8000-202510000051', '20251', 'Pramuka', 51, 7, NULL, 'b1000000-0000-4000-8000-000000000011', NULL),
('ce000000-0000-4000-8000-202510000016', '20251', 'Pengayaan Matematika', 16, 9, 101, 'b1000000-0000-4000-8000-000000000099', NULL),
('ce000000-0000-4000-8000-20242000007a', '20242', '7A', 1, 7, 101, 'b1000000-0000-4000-8000-000000000007', 'R-07'),
('ce000000-0000-4000-8000-20242000007b', '20242', '7B', 1, 7, 101, NULL, 'R-08'),
('ce000000-0000-4000-8000-20242000008a', '20242', '8A', 1, 8, 101, NULL, 'R-04'),
('ce000000-0000-4000-8000-20242000008b', '20242', '8B', 1, 8, 101, NULL, 'R-05'),
('ce000000-0000-4000-8000-20242000009a', '20242', '9A', 1, 9, 102, NULL, 'R-01'),
('ce000000-0000-4000-8000-202420000051', '20242', 'Pramuka', 51, 7, NULL, NULL, NULL),
('ce000000-0000-4000-8000-202420000016', '20242', 'Pengayaan Matematika', 16, 9, 101, NULL, NULL);

-- Students. Notable ones:
--   02 and 10 have lower-case initials (byte order puts them after upper case)
--   03 address with blanks around it, 04 address of blanks only, 02 and 07 none
--   09 is in two regular classes of 20251 (7B and 8A)
--   26 is in 9A and in the Pramuka group, 27 only in the Pramuka group
--   28 has NULL nis, nisn and jenis_kelamin
--   24 carries the NISN of 23 (a duplicate from the national data)
--   29 and 30 left after 20242 (members of 9A 20242 only)
--   05, 10, 20, 27 and 28 have no complement row
INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nis, nisn, jenis_kelamin, tempat_lahir, tanggal_lahir, nama_ayah, nama_ibu, alamat_siswa) VALUES
('a1000000-0000-4000-8000-000000000001', 'Zahra Aulia Putri',      '25001', '0128450101', 'P', 'Karangsari', '2012-05-14', 'Dedi Supriadi',   'Yeni Rahayu',    'Jl. Melati No. 4, Karangsari'),
('a1000000-0000-4000-8000-000000000002', 'ahmad rizki maulana',    '25002', '0128450102', 'L', 'Karangsari', '2012-09-03', 'Ujang Rohman',    'Euis Komalasari', NULL),
('a1000000-0000-4000-8000-000000000003', 'Bagas Prasetyo',         '25003', '0128450103', 'L', 'Tasikmalaya','2012-01-22', 'Slamet Riyadi',   'Sumiati',        '  Jl. Kenanga No. 7  '),
('a1000000-0000-4000-8000-000000000004', 'Citra Dewi Anggraini',   '25004', '0128450104', 'P', 'Karangsari', '2012-11-30', 'Asep Saepudin',   'Nining Kurniasih', '   '),
('a1000000-0000-4000-8000-000000000005', 'Dimas Saputra',          '25005', '0128450105', 'L', 'Ciamis',     '2012-07-07', 'Jajang Nurjaman', 'Rina Sulastri',  'Kp. Babakan RT 001/002, Karangsari'),
('a1000000-0000-4000-8000-000000000006', 'Eka Nurhaliza',          '25006', '0128450106', 'P', 'Karangsari', '2012-03-19', 'Iwan Setiawan',   'Ai Nurhayati',   'Jl. Anggrek No. 12'),
('a1000000-0000-4000-8000-000000000007', 'Fajar Ramadhan',         '25007', '0128450107', 'L', 'Karangsari', '2012-12-25', 'Mamat Rahmat',    'Cucu Sumarni',   ''),
('a1000000-0000-4000-8000-000000000008', 'Gita Permatasari',       '25008', '0128450108', 'P', 'Garut',      '2012-06-01', 'Yayan Sopyan',    'Lilis Suryani',  'Perum Griya Asri Blok C-3'),
('a1000000-0000-4000-8000-000000000009', 'Hendra Kurniawan',       '24009', '0118450109', 'L', 'Karangsari', '2011-02-17', 'Dadang Hermawan', 'Entin Kartini',  'Jl. Raya Karangsari No. 88'),
('a1000000-0000-4000-8000-000000000010', 'indah sari wulandari',   '25010', '0128450110', 'P', 'Karangsari', '2012-08-08', 'Nana Suryana',    'Dewi Marlina',   'Dusun Cikoneng'),
('a1000000-0000-4000-8000-000000000011', 'Joko Susilo',            '24011', '0118450111', 'L', 'Banjar',     '2011-04-10', 'Sugeng Riyadi',   'Sri Lestari',    'Jl. Pahlawan No. 21'),
('a1000000-0000-4000-8000-000000000012', 'Kartika Sari',           '24012', '0118450112', 'P', 'Karangsari', '2011-10-05', 'Ade Suherman',    'Yuyun Yuningsih', 'Jl. Cempaka No. 3'),
('a1000000-0000-4000-8000-000000000013', 'Lukman Hakim',           '24013', '0118450113', 'L', 'Karangsari', '2011-01-29', 'Endang Sutisna',  'Neneng Hasanah', 'Kp. Sukamaju RT 003/001'),
('a1000000-0000-4000-8000-000000000014', 'Maya Puspita',           '24014', '0118450114', 'P', 'Kuningan',   '2011-06-16', 'Ujang Suherman',  'Titin Supriatin', 'Jl. Flamboyan No. 9'),
('a1000000-0000-4000-8000-000000000015', 'Nanda Pratiwi',          '24015', '0118450115', 'P', 'Karangsari', '2011-09-09', 'Engkos Kosasih',  'Imas Masitoh',   'Jl. Dahlia No. 15'),
('a1000000-0000-4000-8000-000000000016', 'Oki Setiawan',           '24016', '0118450116', 'L', 'Karangsari', '2011-03-03', 'Cecep Supriatna', 'Enok Rohaeti',   'Kp. Cibening RT 004/002'),
('a1000000-0000-4000-8000-000000000017', 'Putri Rahmawati',        '24017', '0118450117', 'P', 'Ciamis',     '2011-12-12', 'Tatang Sutarman', 'Nur Hayati',     'Jl. Mawar No. 2'),
('a1000000-0000-4000-8000-000000000018', 'Rangga Aditya',          '24018', '0118450118', 'L', 'Karangsari', '2011-07-27', 'Agus Salim',      'Wati Sumarni',   NULL),
('a1000000-0000-4000-8000-000000000019', 'Salsabila Nur Fadilah',  '24019', '0118450119', 'P', 'Karangsari', '2011-05-21', 'Odang Sutarna',   'Eti Rohayati',   'Jl. Kamboja No. 6'),
('a1000000-0000-4000-8000-000000000020', 'Teguh Wibowo',           '24020', '0118450120', 'L', 'Cilacap',    '2011-11-11', 'Bambang Wibowo',  'Sri Wahyuni',    'Jl. Teratai No. 1'),
('a1000000-0000-4000-8000-000000000021', 'Umi Kalsum',             '23021', '0108450121', 'P', 'Karangsari', '2010-02-02', 'Ahmad Sobari',    'Siti Aminah',    'Kp. Mekarjaya RT 002/003'),
('a1000000-0000-4000-8000-000000000022', 'Vina Oktaviani',         '23022', '0108450122', 'P', 'Karangsari', '2010-10-10', 'Dodi Rustandi',   'Ida Farida',     'Jl. Sukamulya No. 30'),
('a1000000-0000-4000-8000-000000000023', 'Wahyu Hidayat',          '23023', '0108450123', 'L', 'Garut',      '2010-04-18', 'Ujang Hidayat',   'Omah Rohmah',    'Jl. Sukamulya No. 31'),
('a1000000-0000-4000-8000-000000000024', 'Yoga Pamungkas',         '23024', '0108450123', 'L', 'Karangsari', '2010-08-31', 'Yana Mulyana',    'Ratna Dewi',     'Kp. Ciseureuh RT 001/001'),
('a1000000-0000-4000-8000-000000000025', 'Yusuf Maulana',          '23025', '0108450125', 'L', 'Karangsari', '2010-06-06', 'Maman Sulaeman',  'Tati Haryati',   NULL),
('a1000000-0000-4000-8000-000000000026', 'Adi Nugroho',            '23026', '0108450126', 'L', 'Tegal',      '2010-01-15', 'Heri Nugroho',    'Endah Purwanti', 'Jl. Kenari No. 11'),
('a1000000-0000-4000-8000-000000000027', 'Bunga Citra Lestari',    '25027', '0128450127', 'P', 'Karangsari', '2012-02-14', 'Rudi Hermawan',   'Lina Marlina',   'Jl. Kutilang No. 5'),
('a1000000-0000-4000-8000-000000000028', 'Rafi Ardiansyah',        NULL,    NULL,         NULL,'Karangsari', NULL,         NULL,              NULL,             NULL),
('a1000000-0000-4000-8000-000000000029', 'Agus Salim',             '22029', '0098450129', 'L', 'Karangsari', '2009-09-19', 'Enjang Suhendar', 'Ani Suryani',    'Jl. Merpati No. 8'),
('a1000000-0000-4000-8000-000000000030', 'Dewi Kartika Sari',      '22030', '0098450130', 'P', 'Karangsari', '2009-12-01', 'Oman Abdurahman', 'Iis Aisyah',     'Jl. Merak No. 4');

INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id, status_dalam_kel, anak_ke, sekolah_asal, diterima_kelas, alamat_ortu, telepon_ortu, alamat_wali, telepon_wali) VALUES
('a3000000-0000-4000-8000-000000000001', 'a1000000-0000-4000-8000-000000000001', 'Anak Kandung', 1,    'SD Negeri 1 Karangsari',  'VII',  'Jl. Melati No. 4, Karangsari', '081234500001', NULL, NULL),
('a3000000-0000-4000-8000-000000000002', 'a1000000-0000-4000-8000-000000000002', 'Anak Kandung', 2,    'MI Al-Hidayah',           NULL,   NULL,                          '081234500002', NULL, NULL),
('a3000000-0000-4000-8000-000000000003', 'a1000000-0000-4000-8000-000000000003', '   ',          3,    'SD Negeri 2 Karangsari',  '',     '',                            NULL,           NULL, NULL),
('a3000000-0000-4000-8000-000000000004', 'a1000000-0000-4000-8000-000000000004', 'Anak Angkat',  1,    'SD Negeri 1 Karangsari',  'VII',  'Jl. Mawar No. 9, Karangsari', '081234500004', 'Jl. Mawar No. 9, Karangsari', '081234500044'),
('a3000000-0000-4000-8000-000000000006', 'a1000000-0000-4000-8000-000000000006', NULL,           NULL, NULL,                      'VII',  NULL,                          NULL,           NULL, NULL),
('a3000000-0000-4000-8000-000000000007', 'a1000000-0000-4000-8000-000000000007', 'Anak Tiri',    2,    'SD Negeri 3 Karangsari',  'VII',  'Kp. Sindang RT 002/004',      '081234500007', NULL, NULL),
('a3000000-0000-4000-8000-000000000008', 'a1000000-0000-4000-8000-000000000008', 'Anak Kandung', 1,    'SD Negeri Sukamulya',     'VII',  NULL,                          '081234500008', NULL, NULL),
('a3000000-0000-4000-8000-000000000009', 'a1000000-0000-4000-8000-000000000009', 'Anak Kandung', 4,    'SMP Negeri 1 Banjar',     'VIII', 'Jl. Raya Karangsari No. 88',  '081234500009', NULL, NULL),
('a3000000-0000-4000-8000-000000000011', 'a1000000-0000-4000-8000-000000000011', 'Anak Kandung', 1,    'SD Negeri 1 Karangsari',  'VII',  'Jl. Pahlawan No. 21',         '081234500011', NULL, NULL),
('a3000000-0000-4000-8000-000000000012', 'a1000000-0000-4000-8000-000000000012', 'Anak Kandung', 2,    'SD Negeri 2 Karangsari',  'VII',  NULL,                          '081234500012', NULL, NULL),
('a3000000-0000-4000-8000-000000000013', 'a1000000-0000-4000-8000-000000000013', 'Anak Kandung', 1,    'MI Nurul Huda',           NULL,   'Kp. Sukamaju RT 003/001',     NULL,           NULL, NULL),
('a3000000-0000-4000-8000-000000000014', 'a1000000-0000-4000-8000-000000000014', 'Anak Kandung', 3,    'SD Negeri 1 Kuningan',    'VII',  'Jl. Flamboyan No. 9',         '081234500014', NULL, NULL),
('a3000000-0000-4000-8000-000000000015', 'a1000000-0000-4000-8000-000000000015', '',             1,    'SD Negeri 1 Karangsari',  'VII',  NULL,                          NULL,           NULL, NULL),
('a3000000-0000-4000-8000-000000000016', 'a1000000-0000-4000-8000-000000000016', 'Anak Kandung', 2,    'SD Negeri Cibening',      'VII',  'Kp. Cibening RT 004/002',     '081234500016', NULL, NULL),
('a3000000-0000-4000-8000-000000000017', 'a1000000-0000-4000-8000-000000000017', 'Anak Kandung', 1,    'SD Negeri 1 Ciamis',      'VII',  'Jl. Mawar No. 2',             '081234500017', 'Jl. Nusa Indah No. 1', '081234500077'),
('a3000000-0000-4000-8000-000000000018', 'a1000000-0000-4000-8000-000000000018', 'Anak Kandung', 2,    'SD Negeri 2 Karangsari',  'VII',  'Jl. Cendana No. 10',          NULL,           NULL, NULL),
('a3000000-0000-4000-8000-000000000019', 'a1000000-0000-4000-8000-000000000019', 'Anak Kandung', 1,    'SD IT Al-Falah',          'VII',  NULL,                          '081234500019', NULL, NULL),
('a3000000-0000-4000-8000-000000000021', 'a1000000-0000-4000-8000-000000000021', 'Anak Kandung', 1,    'SD Negeri Mekarjaya',     'VII',  'Kp. Mekarjaya RT 002/003',    '081234500021', NULL, NULL),
('a3000000-0000-4000-8000-000000000022', 'a1000000-0000-4000-8000-000000000022', 'Anak Kandung', 2,    'SD Negeri Sukamulya',     'VII',  'Jl. Sukamulya No. 30',        '081234500022', NULL, NULL),
('a3000000-0000-4000-8000-000000000023', 'a1000000-0000-4000-8000-000000000023', 'Anak Angkat',  1,    'SD Negeri 1 Garut',       'VII',  NULL,                          NULL,           'Jl. Sukamulya No. 31', '081234500023'),
('a3000000-0000-4000-8000-000000000024', 'a1000000-0000-4000-8000-000000000024', 'Anak Kandung', 3,    'SMP Negeri 3 Karangsari', 'VIII', 'Kp. Ciseureuh RT 001/001',    '081234500024', NULL, NULL),
('a3000000-0000-4000-8000-000000000025', 'a1000000-0000-4000-8000-000000000025', NULL,           1,    'SD Negeri 1 Karangsari',  'VII',  NULL,                          NULL,           NULL, NULL),
('a3000000-0000-4000-8000-000000000026', 'a1000000-0000-4000-8000-000000000026', 'Anak Kandung', 2,    'SD Negeri Tegal 4',       'VII',  'Jl. Kenari No. 11',           '081234500026', NULL, NULL),
('a3000000-0000-4000-8000-000000000029', 'a1000000-0000-4000-8000-000000000029', 'Anak Kandung', 1,    'SD Negeri 1 Karangsari',  'VII',  'Jl. Merpati No. 8',           '081234500029', NULL, NULL),
('a3000000-0000-4000-8000-000000000030', 'a1000000-0000-4000-8000-000000000030', 'Anak Kandung', 2,    'SD Negeri 2 Karangsari',  'VII',  NULL,                          '081234500030', NULL, NULL);

-- Memberships of 20251.
INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
SELECT ('a2000000-0000-4000-8000-20251' || m.slot || '00' || m.nn)::uuid,
       ('a1000000-0000-4000-8000-0000000000' || m.nn)::uuid,
       '20251',
       ('ce000000-0000-4000-8000-2025100000' || m.kelas)::uuid,
       1
FROM (VALUES
    ('001', '01', '7a'), ('001', '02', '7a'), ('001', '03', '7a'), ('001', '04', '7a'), ('001', '05', '7a'), ('001', '28', '7a'),
    ('001', '06', '7b'), ('001', '07', '7b'), ('001', '08', '7b'), ('001', '09', '7b'), ('001', '10', '7b'),
    ('002', '09', '8a'),
    ('001', '11', '8a'), ('001', '12', '8a'), ('001', '13', '8a'), ('001', '14', '8a'), ('001', '15', '8a'),
    ('001', '16', '8b'), ('001', '17', '8b'), ('001', '18', '8b'), ('001', '19', '8b'), ('001', '20', '8b'),
    ('001', '21', '9a'), ('001', '22', '9a'), ('001', '23', '9a'), ('001', '24', '9a'), ('001', '25', '9a'), ('001', '26', '9a'),
    ('051', '26', '51'), ('051', '27', '51')
) AS m (slot, nn, kelas);

-- Memberships of 20242: this year's grade 8 and 9 a year earlier, plus the
-- two students who left after 9A.
INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
SELECT ('a2000000-0000-4000-8000-20242' || m.slot || '00' || m.nn)::uuid,
       ('a1000000-0000-4000-8000-0000000000' || m.nn)::uuid,
       '20242',
       ('ce000000-0000-4000-8000-2024200000' || m.kelas)::uuid,
       1
FROM (VALUES
    ('001', '11', '7a'), ('001', '12', '7a'), ('001', '13', '7a'), ('001', '14', '7a'), ('001', '15', '7a'),
    ('001', '16', '7b'), ('001', '17', '7b'), ('001', '18', '7b'), ('001', '19', '7b'), ('001', '20', '7b'),
    ('001', '21', '8a'), ('001', '22', '8a'), ('001', '23', '8a'),
    ('001', '24', '8b'), ('001', '25', '8b'), ('001', '26', '8b'),
    ('001', '29', '9a'), ('001', '30', '9a'),
    ('051', '26', '51')
) AS m (slot, nn, kelas);

-- Teaching assignments of 20251: twelve subjects in each regular class.
-- The teacher column shows every way the report-card data names a teacher:
-- a registration of the year, a registration of another year or of no year,
-- the teacher's own ptk_id (Seni Budaya), and none at all.
INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, mata_pelajaran_id, nama_mata_pelajaran, ptk_terdaftar_id, jam_mengajar_per_minggu, status_di_kurikulum)
SELECT ('b4000000-0000-4000-8000-20251' || k.kode || '000' || m.no)::uuid,
       '20251',
       ('ce000000-0000-4000-8000-2025100000' || k.kode)::uuid,
       m.mapel_id,
       m.nama,
       m.pengampu::uuid,
       m.jam,
       1
FROM (VALUES ('7a'), ('7b'), ('8a'), ('8b'), ('9a')) AS k (kode)
CROSS JOIN (VALUES
    ('01', 1001, 'Pendidikan Agama Islam dan Budi Pekerti',              'b3000000-0000-4000-8000-000000000010', 3),
    ('02', 1002, 'Pendidikan Pancasila',                                 'b3000000-0000-4000-8000-202500000005', 3),
    ('03', 1003, 'Bahasa Indonesia',                                     'b3000000-0000-4000-8000-202500000002', 6),
    ('04', 1004, 'Matematika',                                           'b3000000-0000-4000-8000-202500000001', 5),
    ('05', 1005, 'Ilmu Pengetahuan Alam (IPA)',                          'b3000000-0000-4000-8000-202500000003', 5),
    ('06', 1006, 'Ilmu Pengetahuan Sosial (IPS)',                        'b3000000-0000-4000-8000-202500000011', 4),
    ('07', 1007, 'Bahasa Inggris',                                       'b3000000-0000-4000-8000-202500000004', 4),
    ('08', 1008, 'Seni Budaya',                                          'b1000000-0000-4000-8000-000000000006', 3),
    ('09', 1009, 'Pendidikan Jasmani, Olahraga, dan Kesehatan (PJOK)',   'b3000000-0000-4000-8000-202400000013', 3),
    ('10', 1010, 'Informatika',                                          NULL,                                   2),
    ('11', 1011, 'Prakarya',                                             'b3000000-0000-4000-8000-202500000102', 2),
    ('12', 1012, 'Bahasa dan Sastra Sunda',                              NULL,                                   2)
) AS m (no, mapel_id, nama, pengampu, jam);

-- 20242 kept only three subjects per class in this fixture.
INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, mata_pelajaran_id, nama_mata_pelajaran, ptk_terdaftar_id, jam_mengajar_per_minggu, status_di_kurikulum)
SELECT ('b4000000-0000-4000-8000-20242' || k.kode || '000' || m.no)::uuid,
       '20242',
       ('ce000000-0000-4000-8000-2024200000' || k.kode)::uuid,
       m.mapel_id,
       m.nama,
       m.pengampu::uuid,
       m.jam,
       1
FROM (VALUES ('7a'), ('7b'), ('8a'), ('8b'), ('9a')) AS k (kode)
CROSS JOIN (VALUES
    ('01', 1001, 'Pendidikan Agama Islam dan Budi Pekerti', NULL,                                   3),
    ('04', 1004, 'Matematika',                              'b3000000-0000-4000-8000-202400000007', 5),
    ('07', 1007, 'Bahasa Inggris',                          'b3000000-0000-4000-8000-202400000012', 4)
) AS m (no, mapel_id, nama, pengampu, jam);

-- Report data of two 7A students (01 Zahra, 02 ahmad) in 20251 and of one
-- student (11 Joko) in 20242. Zahra has one formative mark still carrying
-- 7B's class id, as left behind by an earlier move.
INSERT INTO tabel_cat_wali (id_cat_wali, peserta_didik_id, semester_id, rombongan_belajar_id, catatan) VALUES
('d1000000-0000-4000-8000-000000000001', 'a1000000-0000-4000-8000-000000000001', '20251', 'ce000000-0000-4000-8000-20251000007a', 'Zahra aktif dan rajin bertanya di kelas.'),
('d1000000-0000-4000-8000-000000000002', 'a1000000-0000-4000-8000-000000000002', '20251', 'ce000000-0000-4000-8000-20251000007a', 'Perlu meningkatkan kedisiplinan.'),
('d1000000-0000-4000-8000-000000000011', 'a1000000-0000-4000-8000-000000000011', '20242', 'ce000000-0000-4000-8000-20242000007a', 'Naik ke kelas VIII.');

INSERT INTO tabel_nilai_formatif (id_nilai_formatif, peserta_didik_id, semester_id, rombongan_belajar_id, pembelajaran_id, nilai) VALUES
('d2000000-0000-4000-8000-000000000001', 'a1000000-0000-4000-8000-000000000001', '20251', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 88.00),
('d2000000-0000-4000-8000-000000000101', 'a1000000-0000-4000-8000-000000000001', '20251', 'ce000000-0000-4000-8000-20251000007b', 'b4000000-0000-4000-8000-202517a00003', 91.50),
('d2000000-0000-4000-8000-000000000002', 'a1000000-0000-4000-8000-000000000002', '20251', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 76.00),
('d2000000-0000-4000-8000-000000000011', 'a1000000-0000-4000-8000-000000000011', '20242', 'ce000000-0000-4000-8000-20242000007a', 'b4000000-0000-4000-8000-202427a00004', 80.00);

INSERT INTO tabel_sumatif_pas (id_sumatif_pas, peserta_didik_id, semester_id, rombongan_belajar_id, pembelajaran_id, nilai) VALUES
('d3000000-0000-4000-8000-000000000001', 'a1000000-0000-4000-8000-000000000001', '20251', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 85.00),
('d3000000-0000-4000-8000-000000000002', 'a1000000-0000-4000-8000-000000000002', '20251', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 72.50),
('d3000000-0000-4000-8000-000000000011', 'a1000000-0000-4000-8000-000000000011', '20242', 'ce000000-0000-4000-8000-20242000007a', 'b4000000-0000-4000-8000-202427a00004', 79.00);

INSERT INTO tabel_deskripsi (id_deskripsi, anggota_rombel_id, rombongan_belajar_id, pembelajaran_id, deskripsi) VALUES
('d4000000-0000-4000-8000-000000000001', 'a2000000-0000-4000-8000-202510010001', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 'Menunjukkan penguasaan yang baik dalam operasi bilangan bulat.'),
('d4000000-0000-4000-8000-000000000002', 'a2000000-0000-4000-8000-202510010002', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 'Perlu bimbingan dalam menyelesaikan soal cerita.'),
('d4000000-0000-4000-8000-000000000011', 'a2000000-0000-4000-8000-202420010011', 'ce000000-0000-4000-8000-20242000007a', 'b4000000-0000-4000-8000-202427a00004', 'Memahami konsep perbandingan dengan baik.');

INSERT INTO tabel_deskripsi_tengah (id_deskripsi_tengah, anggota_rombel_id, rombongan_belajar_id, pembelajaran_id, deskripsi) VALUES
('d5000000-0000-4000-8000-000000000001', 'a2000000-0000-4000-8000-202510010001', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 'Capaian tengah semester sangat baik.');

INSERT INTO tabel_ptspas (id_ptspas, anggota_rombel_id, rombongan_belajar_id, pembelajaran_id, nilai) VALUES
('d6000000-0000-4000-8000-000000000001', 'a2000000-0000-4000-8000-202510010001', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 86.00),
('d6000000-0000-4000-8000-000000000002', 'a2000000-0000-4000-8000-202510010002', 'ce000000-0000-4000-8000-20251000007a', 'b4000000-0000-4000-8000-202517a00004', 70.00);

COMMIT;
