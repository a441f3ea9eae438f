-- Demo data of the materials schema. Runs after the base and maintenance demo
-- data and refers to their companies, cost objects, accounts, employees and
-- orders by query. About one requisition per four orders (psql variable
-- :orders); everything set-based.

set client_min_messages = warning;
set jit = off;
-- Row-by-row foreign key checks would triple the load time of the bulk inserts
-- below; they are skipped here and every foreign key of the schema is checked
-- set-based at the end instead.
set session_replication_role = replica;
select setseed(0.42);

-- Registers --------------------------------------------------------------------

insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('UN', 'Unidade'), ('PC', 'Peça'), ('KG', 'Quilograma'), ('G', 'Grama'),
  ('L', 'Litro'), ('ML', 'Mililitro'), ('M', 'Metro'), ('CM', 'Centímetro'),
  ('CX', 'Caixa'), ('PCT', 'Pacote'), ('RL', 'Rolo'), ('PAR', 'Par'), ('JG', 'Jogo'),
  ('GL', 'Galão'), ('BD', 'Balde'), ('TB', 'Tambor'), ('FR', 'Frasco'), ('RS', 'Resma'),
  ('LT', 'Lata'), ('DZ', 'Dúzia');

insert into vexor_mat.especie (codigo_especie, descricao) values
  ('REQ', 'Requisição de material'),
  ('DEV', 'Devolução de requisição'),
  ('NFE', 'Nota fiscal de entrada'),
  ('TRF', 'Transferência entre almoxarifados'),
  ('INV', 'Ajuste de inventário');

insert into vexor_mat.tipo_movimentacao
  (codigo_tipo_movimentacao, descricao, operacao, classificacao, codigo_especie, especie_relacionada,
   informar_documento_integracao, requer_objeto_custo, informar_ordem_servico, ordem_servico,
   informar_equipamento, gerar_nota_saida, gerar_titulo_receber, exige_recepcao_transferencia) values
  (1,  'Requisição de Material para Consumo',        'S', 'R', 'REQ', 'Requisição',   0, 1, 0, null, 0, 0, 0, 0),
  (2,  'Requisição para OS Manutenção Industrial',   'S', 'R', 'REQ', 'Requisição',   0, 1, 1, 'I',  0, 0, 0, 0),
  (3,  'Requisição para OS de Frota',                'S', 'R', 'REQ', 'Requisição',   0, 1, 1, 'F',  0, 0, 0, 0),
  (4,  'Transferência entre Almoxarifados',          'S', 'T', 'TRF', 'Transferência', 0, 0, 0, null, 0, 0, 0, 1),
  (5,  'Requisição para Bem Patrimonial',            'S', 'R', 'REQ', 'Requisição',   0, 1, 0, null, 1, 0, 0, 0),
  (6,  'Venda de Material a Terceiros',              'S', 'R', 'REQ', 'Requisição',   0, 0, 0, null, 0, 1, 1, 0),
  (7,  'Requisição com Documento de Integração',     'S', 'R', 'REQ', 'Requisição',   1, 1, 0, null, 0, 0, 0, 0),
  (8,  'Requisição de Uniformes e EPI',              'S', 'R', 'REQ', 'Requisição',   0, 1, 0, null, 0, 0, 0, 0),
  (20, 'Entrada por Nota Fiscal de Compra',          'E', 'E', 'NFE', 'Nota Fiscal',  0, 0, 0, null, 0, 0, 0, 0),
  (21, 'Devolução de Requisição',                    'E', 'E', 'DEV', 'Devolução',    0, 0, 0, null, 0, 0, 0, 0),
  (22, 'Ajuste de Inventário - Entrada',             'E', 'A', 'INV', 'Inventário',   0, 0, 0, null, 0, 0, 0, 0),
  (23, 'Ajuste de Inventário - Saída',               'S', 'A', 'INV', 'Inventário',   0, 0, 0, null, 0, 0, 0, 0);

insert into vexor_mat.identificacao (codigo_identificacao, descricao, confirma, compra) values
  (1, 'Material de Estoque', 0, 1),
  (2, 'Material Crítico de Manutenção', 1, 1),
  (3, 'Material Obsoleto', 0, 0),
  (4, 'Compra sob Encomenda', 1, 1);

insert into vexor_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia, cnpj, cidade, uf, telefone, email)
select n, r.razao, r.fantasia,
       lpad((11000000 + n * 731)::text, 8, '0') || '/0001-' || lpad((n * 7 % 97)::text, 2, '0'),
       r.cidade, r.uf,
       '(' || r.ddd || ') 3' || lpad((200 + n * 37)::text, 3, '0') || '-' || lpad((1000 + n * 97 % 9000)::text, 4, '0'),
       'vendas@' || lower(replace(r.fantasia, ' ', '')) || '.com.br'
  from (values
    (1,  'Rolamentos Paulista Comércio Ltda.',            'Rolamentos Paulista', 'São Paulo', 'SP', '11'),
    (2,  'Eletro Minas Materiais Elétricos Ltda.',        'Eletro Minas',        'Belo Horizonte', 'MG', '31'),
    (3,  'Lubrificantes do Sul Distribuidora S.A.',       'Lubrisul',            'Porto Alegre', 'RS', '51'),
    (4,  'Ferramentas Gerais Comércio e Importação Ltda.','Ferramentas Gerais',  'Curitiba', 'PR', '41'),
    (5,  'Hidropneu Componentes Hidráulicos Ltda.',       'Hidropneu',           'Campinas', 'SP', '19'),
    (6,  'Proteção Total EPI Ltda.',                      'Proteção Total',      'Joinville', 'SC', '47'),
    (7,  'Parafusos Brasil Indústria e Comércio Ltda.',   'Parafusos Brasil',    'Caxias do Sul', 'RS', '54'),
    (8,  'Papelaria Central do Comércio Ltda.',           'Papelaria Central',   'Goiânia', 'GO', '62'),
    (9,  'Transmissão Mecânica Nordeste Ltda.',           'TransNordeste',       'Recife', 'PE', '81'),
    (10, 'Casa do Motor Elétrico Ltda.',                  'Casa do Motor',       'Jaraguá do Sul', 'SC', '47'),
    (11, 'Vedações Industriais Santos Ltda.',             'Vedasantos',          'Santos', 'SP', '13'),
    (12, 'Distribuidora Baiana de Ferragens Ltda.',       'Ferragens Bahia',     'Salvador', 'BA', '71'),
    (13, 'Abrasivos e Corte Vale do Aço Ltda.',           'Abrasivos Vale',      'Ipatinga', 'MG', '31'),
    (14, 'Conexões e Mangueiras Triângulo Ltda.',         'Conexões Triângulo',  'Uberlândia', 'MG', '34'),
    (15, 'Automação Industrial Campinas Ltda.',           'AutoCamp',            'Campinas', 'SP', '19'),
    (16, 'Comercial Elétrica Fortaleza Ltda.',            'Elétrica Fortaleza',  'Fortaleza', 'CE', '85'),
    (17, 'Suprimentos de Informática Paraná Ltda.',       'InfoParaná',          'Londrina', 'PR', '43'),
    (18, 'Óleos e Graxas Rio de Janeiro Ltda.',           'Óleos Rio',           'Rio de Janeiro', 'RJ', '21'),
    (19, 'Segurança do Trabalho Goiás Ltda.',             'SegurGoiás',          'Anápolis', 'GO', '62'),
    (20, 'Metalúrgica e Usinagem Sorocaba Ltda.',         'Usinagem Sorocaba',   'Sorocaba', 'SP', '15')
  ) r(n, razao, fantasia, cidade, uf, ddd);

insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values
  (1, 'Materiais Elétricos', 0),
  (2, 'Rolamentos e Transmissão', 0),
  (3, 'Lubrificantes', 1),
  (4, 'Ferramentas', 0),
  (5, 'Hidráulica e Pneumática', 0),
  (6, 'Equipamentos de Proteção Individual', 1),
  (7, 'Fixadores', 0),
  (8, 'Material de Escritório', 1);

-- Consumption accounts of the demo: active financial commitments, numbered.
create temp table t_emp as
select row_number() over (order by e.codigo_empenho) rn, e.codigo_empenho
  from vexor_ger.empenho e
 where e.ativo = 1 and e.tipo_empenho_financeiro = 1;
create temp table t_emp_n as select greatest(count(*), 1) n from t_emp;

-- conta: the group's consumption account where the base data has it (the
-- analytic accounts 3.1.01.xxx are commitments of the same number); groups
-- without an account of their own use the two of conta_alt.
create temp table t_grupo (codigo_familia bigint, codigo_grupo bigint, nome text, todas smallint, sem_padrao boolean,
                           conta bigint default null, conta_alt bigint[] default null);
insert into t_grupo values
  (1, 101, 'Cabos e Fios', 0, false), (1, 102, 'Proteção e Comando', 0, false),
  (1, 103, 'Iluminação', 0, false), (1, 104, 'Motores e Acionamentos', 0, false),
  (2, 201, 'Rolamentos e Mancais', 0, false), (2, 202, 'Correias', 0, false),
  (2, 203, 'Correntes e Acoplamentos', 0, false), (2, 204, 'Vedações', 0, true),
  (3, 301, 'Óleos', 0, false), (3, 302, 'Graxas', 0, false), (3, 303, 'Fluidos e Aditivos', 0, false),
  (4, 401, 'Ferramentas Manuais', 1, false), (4, 402, 'Ferramentas Elétricas', 1, false),
  (4, 403, 'Abrasivos e Corte', 0, true),
  (5, 501, 'Conexões', 0, false), (5, 502, 'Mangueiras', 0, false), (5, 503, 'Válvulas e Cilindros', 0, false),
  (6, 601, 'Proteção das Mãos', 0, false), (6, 602, 'Proteção Visual e Auditiva', 0, false),
  (6, 603, 'Proteção da Cabeça, Pés e Respiratória', 0, false),
  (7, 701, 'Parafusos', 0, false), (7, 702, 'Porcas e Arruelas', 0, false), (7, 703, 'Chumbadores e Rebites', 0, false),
  (8, 801, 'Papelaria', 0, false), (8, 802, 'Suprimentos de Informática', 0, false);

update t_grupo g
   set conta = case g.codigo_familia when 1 then 3101002 when 2 then case when g.codigo_grupo = 201 then 3101003 else 3101010 end
                                     when 3 then 3101004 when 4 then 3101005 when 5 then 3101008
                                     when 6 then 3101006 when 7 then 3101001 else 101 end,
       conta_alt = case g.codigo_grupo when 204 then array[3101001, 102]::bigint[] when 403 then array[3101005, 101]::bigint[] end;
-- Fall back on any active financial commitment when the base data lacks one.
update t_grupo g
   set conta = (select e.codigo_empenho from t_emp e, t_emp_n n where e.rn = 1 + g.codigo_grupo % n.n)
 where not exists (select 1 from vexor_ger.empenho e where e.codigo_empenho = g.conta and e.ativo = 1);
update t_grupo g
   set conta_alt = array(select e.codigo_empenho from t_emp e, t_emp_n n
                          where e.rn in (1 + g.codigo_grupo % n.n, 1 + (g.codigo_grupo + 1) % n.n))
 where g.sem_padrao
   and (select count(*) from vexor_ger.empenho e where e.codigo_empenho = any (g.conta_alt) and e.ativo = 1) < 2;

insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, ativo, codigo_empenho,
                             permite_todas_contas_consumo, conta_contabil)
select g.codigo_familia, g.codigo_grupo, g.nome, 1,
       case when g.sem_padrao then null else g.conta end,
       g.todas,
       g.conta
  from t_grupo g;

-- Materials: name, unit, typical price and the sizes they come in (separated by |).
create temp table t_base (codigo_grupo bigint, nome text, unidade text, preco numeric, tamanhos text);
insert into t_base values
  (101, 'Cabo flexível 750 V', 'M', 3.2, '1,5 mm²|2,5 mm²|4 mm²|6 mm²|10 mm²'),
  (101, 'Cabo PP', 'M', 9.5, '2x1,5 mm²|3x2,5 mm²|4x4 mm²'),
  (101, 'Fita isolante', 'RL', 7.9, '19 mm x 20 m'),
  (102, 'Disjuntor termomagnético', 'UN', 38, 'monopolar 16 A|monopolar 20 A|bipolar 32 A|tripolar 40 A|tripolar 63 A'),
  (102, 'Contator tripolar', 'UN', 145, '9 A 220 V|18 A 220 V|32 A 380 V'),
  (102, 'Relé térmico', 'UN', 120, '2,5 a 4 A|7 a 10 A|17 a 25 A'),
  (102, 'Fusível NH', 'UN', 42, 'tamanho 00 63 A|tamanho 1 125 A'),
  (103, 'Lâmpada LED tubular', 'UN', 18, '9 W|18 W'),
  (103, 'Refletor LED', 'UN', 95, '50 W|100 W|200 W'),
  (104, 'Motor elétrico trifásico', 'UN', 1450, '1 cv 4 polos|3 cv 4 polos|7,5 cv 4 polos|15 cv 2 polos'),
  (104, 'Inversor de frequência', 'UN', 2300, '2 cv 220 V|5 cv 380 V'),
  (201, 'Rolamento rígido de esferas', 'PC', 28, '6203 2RS|6204 2RS|6205 2RS|6206 ZZ|6305 ZZ|6308 C3'),
  (201, 'Rolamento autocompensador de rolos', 'PC', 640, '22210 E|22215 EK'),
  (201, 'Mancal com rolamento', 'PC', 85, 'UCP 205|UCP 208|UCF 206'),
  (202, 'Correia em V', 'PC', 32, 'A-38|A-52|B-60|B-75|C-90'),
  (202, 'Correia sincronizadora', 'PC', 110, 'HTD 8M-1200|HTD 5M-800'),
  (203, 'Corrente de rolos', 'M', 58, 'ASA 40|ASA 60|ASA 80'),
  (203, 'Acoplamento elástico', 'PC', 190, 'AT-40|AT-60'),
  (204, 'Retentor', 'PC', 14, '40x62x8|55x80x10|70x90x10'),
  (204, 'Anel O-ring NBR', 'PC', 1.8, '20x2,5|45x3|90x5'),
  (204, 'Gaxeta grafitada', 'KG', 160, '1/4"|3/8"'),
  (301, 'Óleo hidráulico ISO VG', 'L', 16, '32|46|68'),
  (301, 'Óleo para engrenagens ISO VG', 'L', 24, '150|220|320'),
  (301, 'Óleo lubrificante para motor SAE', 'L', 28, '15W40'),
  (302, 'Graxa de lítio NLGI', 'KG', 34, '2|3'),
  (302, 'Graxa para alta temperatura', 'KG', 78, 'NLGI 2'),
  (303, 'Desengripante spray', 'UN', 22, '300 ml'),
  (303, 'Fluido de corte solúvel', 'L', 19, 'concentrado'),
  (303, 'Desengraxante industrial', 'L', 12, 'biodegradável'),
  (401, 'Chave combinada', 'PC', 26, '10 mm|13 mm|17 mm|19 mm|22 mm'),
  (401, 'Jogo de chaves Allen', 'JG', 48, '1,5 a 10 mm'),
  (401, 'Alicate universal', 'PC', 39, '8"'),
  (401, 'Martelo de bola', 'PC', 45, '500 g'),
  (402, 'Furadeira de impacto', 'UN', 420, '1/2" 750 W'),
  (402, 'Esmerilhadeira angular', 'UN', 380, '4 1/2" 850 W|7" 2200 W'),
  (403, 'Disco de corte', 'UN', 4.5, '4 1/2" x 1,0 mm|7" x 1,6 mm'),
  (403, 'Disco flap', 'UN', 9.8, '4 1/2" grão 60|4 1/2" grão 80'),
  (403, 'Broca de aço rápido', 'PC', 12, '6 mm|8 mm|10 mm|12 mm'),
  (501, 'Engate rápido pneumático', 'PC', 21, '1/4"|3/8"'),
  (501, 'Niple de aço galvanizado', 'PC', 6.5, '1/2"|3/4"|1"'),
  (501, 'Cotovelo 90° de aço galvanizado', 'PC', 7.8, '1/2"|1"'),
  (502, 'Mangueira hidráulica R2', 'M', 42, '1/4"|1/2"|3/4"'),
  (502, 'Mangueira pneumática de poliuretano', 'M', 6.9, '8 mm|10 mm'),
  (503, 'Válvula esfera', 'PC', 55, '1/2"|1"|2"'),
  (503, 'Válvula solenoide 5/2 vias', 'PC', 260, '1/4"'),
  (503, 'Cilindro pneumático', 'PC', 480, '32x100 mm|50x200 mm'),
  (601, 'Luva de vaqueta', 'PAR', 16, 'tamanho 9|tamanho 10'),
  (601, 'Luva nitrílica', 'PAR', 9, 'tamanho M|tamanho G'),
  (601, 'Luva de raspa cano longo', 'PAR', 19, 'tamanho único'),
  (602, 'Óculos de segurança', 'UN', 11, 'lente incolor|lente escura'),
  (602, 'Protetor auricular tipo plug', 'PAR', 2.5, 'silicone'),
  (602, 'Protetor auricular tipo concha', 'UN', 38, '21 dB'),
  (603, 'Máscara PFF2', 'UN', 4.2, 'sem válvula|com válvula'),
  (603, 'Capacete de segurança', 'UN', 24, 'branco|amarelo'),
  (603, 'Botina de segurança', 'PAR', 89, 'nº 40|nº 42|nº 44'),
  (701, 'Parafuso sextavado', 'UN', 0.9, 'M8x30|M10x40|M12x50|M16x60'),
  (701, 'Parafuso Allen cabeça cilíndrica', 'UN', 0.7, 'M6x20|M8x25'),
  (702, 'Porca sextavada', 'UN', 0.3, 'M8|M10|M12|M16'),
  (702, 'Arruela lisa', 'UN', 0.15, 'M8|M12'),
  (702, 'Arruela de pressão', 'UN', 0.2, 'M10|M12'),
  (703, 'Chumbador parabolt', 'UN', 3.9, '3/8" x 3"|1/2" x 4"'),
  (703, 'Rebite de repuxo', 'CX', 29, '4,0 x 10 mm'),
  (801, 'Papel sulfite A4', 'RS', 27, '75 g/m²'),
  (801, 'Caneta esferográfica', 'UN', 1.6, 'azul|preta'),
  (801, 'Pasta suspensa', 'UN', 2.9, 'kraft'),
  (802, 'Toner para impressora laser', 'UN', 210, 'preto'),
  (802, 'Etiqueta adesiva', 'PCT', 36, 'A4 3x10');

create temp table t_mat as
select row_number() over (order by b.codigo_grupo, b.nome, t.ord) codigo_material,
       b.nome || ' ' || t.tamanho nome, b.unidade, b.codigo_grupo, b.codigo_grupo / 100 codigo_familia,
       round(b.preco * (0.85 + random() * 0.3)::numeric, 2) preco
  from t_base b, unnest(string_to_array(b.tamanhos, '|')) with ordinality t(tamanho, ord);

-- Warehouses: a central one, the maintenance one and a site one per company;
-- the site warehouse of the last company is deactivated.
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, codigo_objeto_custo, central, ativo)
select e.codigo_empresa * 10 + w.n, w.nome, e.codigo_empresa,
       (select o.codigo_objeto_custo from vexor_ger.objeto_custo o
         where o.codigo_empresa = e.codigo_empresa and o.ativo = 1
         order by o.codigo_objeto_custo offset w.n - 1 limit 1),
       case w.n when 1 then 1 else 0 end,
       case when w.n = 3 and e.codigo_empresa = (select max(codigo_empresa) from vexor_fis.empresa) then 0 else 1 end
  from vexor_fis.empresa e,
       (values (1, 'Almoxarifado Central'), (2, 'Almoxarifado da Manutenção'), (3, 'Almoxarifado de Obras')) w(n, nome);

insert into vexor_mat.endereco_almoxarifado (codigo_almoxarifado, descricao)
select a.codigo_almoxarifado,
       'Rua ' || chr(64 + r) || ' - Prateleira ' || lpad(p::text, 2, '0') || ' - Nível ' || n
  from vexor_mat.almoxarifado a, generate_series(1, 4) r, generate_series(1, 5) p, generate_series(1, 2) n;

insert into vexor_mat.material
  (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo, codigo_identificacao,
   codigo_almoxarifado, tipo_material, situacao, forma_compra, aplicacao_direta, permite_estoque_negativo,
   data_visto, lead_time, estoque_minimo, estoque_maximo, xyz, periodo_utilizacao)
select m.codigo_material, m.nome, m.unidade, m.codigo_familia, m.codigo_grupo,
       case when m.codigo_grupo in (104, 201) then 2
            when m.codigo_material % 41 = 0 then 3
            when m.codigo_grupo = 503 then 4 else 1 end,
       (select min(a.codigo_almoxarifado) from vexor_mat.almoxarifado a where a.central = 1),
       'M',
       case when m.codigo_material % 97 = 0 then 'B' else 'A' end,
       case when m.codigo_familia in (2, 3, 5, 6) or m.codigo_material % 3 = 0 then 'PC' else 'CO' end,
       case when m.codigo_grupo = 104 and m.codigo_material % 2 = 0 then 1 else 0 end,
       case when m.codigo_grupo = 701 then 1 else 0 end,
       case when m.codigo_material % 53 = 0 then null else localtimestamp(0) - interval '2 years' end,
       5 + (m.codigo_material * 7) % 26,
       case when m.preco > 500 then 1 when m.preco > 50 then 5 else 20 end,
       case when m.preco > 500 then 4 when m.preco > 50 then 30 else 200 end,
       (array['X', 'Y', 'Z'])[1 + m.codigo_material % 3],
       (array['C', 'S', 'E'])[1 + m.codigo_material % 3]
  from t_mat m;

-- Two services, not requisitionable as material.
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_identificacao, tipo_material, forma_compra)
values (9001, 'Serviço de rebobinamento de motor', 'UN', 1, 104, 4, 'S', 'PC'),
       (9002, 'Serviço de usinagem de eixo', 'UN', 2, 203, 4, 'S', 'PC');

-- Further units: boxes of pieces, grams of kilos, millilitres of litres, centimetres of metres.
insert into vexor_mat.unidade_equivalente (codigo_material, codigo_unidade_medida, fator_conversao)
select m.codigo_material, u.unidade, u.fator
  from t_mat m
  join (values ('UN', 'CX', 50), ('UN', 'DZ', 12), ('PC', 'CX', 10), ('PAR', 'DZ', 12),
               ('KG', 'G', 0.001), ('L', 'ML', 0.001), ('L', 'GL', 3.6), ('L', 'TB', 200),
               ('M', 'CM', 0.01), ('M', 'RL', 100)) u(base, unidade, fator)
    on u.base = m.unidade
 where not exists (select 1 from vexor_ven.produto p
                    where p.codigo_material = m.codigo_material and p.codigo_unidade_medida = u.unidade);

-- Purchase unit: the box, drum or roll where there is one, else the material's own unit.
insert into vexor_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
select m.codigo_material, m.codigo_unidade_medida, 1,
       case when exists (select 1 from vexor_mat.unidade_equivalente e
                          where e.codigo_material = m.codigo_material
                            and e.codigo_unidade_medida in ('CX', 'TB', 'RL')) then 0 else 1 end
  from vexor_mat.material m;
insert into vexor_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
select e.codigo_material, e.codigo_unidade_medida, e.fator_conversao, 1
  from vexor_mat.unidade_equivalente e
 where e.codigo_unidade_medida in ('CX', 'TB', 'RL');

-- Products sold by the sales area for a few materials (sold in boxes).
insert into vexor_ven.produto (descricao, codigo_material, codigo_unidade_medida, quantidade_caixa)
select m.nome || ' - embalagem com 10', m.codigo_material, 'PCT', 10
  from t_mat m
 where m.codigo_grupo in (702, 801) and m.unidade = 'UN';

-- Block history: three materials blocked now, three blocked and released.
insert into vexor_mat.historico_bloqueio_material (codigo_material, data, tipo, usuario, motivo)
select m.codigo_material, localtimestamp(0) - (x.dias || ' days')::interval, x.tipo, 'ALMOXARIFE', x.motivo
  from (select codigo_material, row_number() over (order by codigo_material) rn
          from t_mat where codigo_material % 23 = 5) m
  join (values (1, 200, 'B', 'Material substituído por similar homologado'),
               (2, 120, 'B', 'Divergência de inventário em apuração'),
               (3, 45,  'B', 'Aguardando aprovação da engenharia'),
               (4, 300, 'B', 'Fornecedor em reavaliação'), (4, 100, 'D', 'Fornecedor homologado novamente'),
               (5, 210, 'B', 'Lote com defeito devolvido'), (5, 180, 'D', 'Novo lote aprovado pela qualidade'),
               (6, 90,  'B', 'Revisão do código do material'), (6, 30, 'D', 'Cadastro revisado')) x(rn, dias, tipo, motivo)
    on x.rn = m.rn;

-- Company parameters: every company names the movement type of industrial
-- maintenance orders; expiry of requisitions in all but the second company.
insert into vexor_mat.parametro_materiais
  (codigo_empresa, cancelar_requisicao_automatic, dias_requisicao, requisicao_saida, tp_mov_os_manut_industrial)
select e.codigo_empresa,
       case when e.codigo_empresa = (select min(codigo_empresa) + 1 from vexor_fis.empresa) then 0 else 1 end,
       30, 1, 2
  from vexor_fis.empresa e;

-- Rights on material groups: every user may requisition and ask for purchases;
-- ADMIN, SUPERVISOR and ALMOXARIFE approve every group, JSILVA the protective
-- equipment.
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao, solicita_compra)
select g.codigo_familia, g.codigo_grupo, upper(f.username), 1,
       case when upper(f.username) in ('ADMIN', 'SUPERVISOR', 'ALMOXARIFE') then 1
            when upper(f.username) = 'JSILVA' and g.codigo_familia = 6 then 1 else 0 end,
       case when upper(f.username) = 'PLANEJADOR' and g.codigo_familia = 8 then 0 else 1 end
  from vexor_mat.grupo g, vexor_rh.funcionario f
 where f.username is not null;

-- Accounts per group and cost object: the group's own account for some cost
-- objects; groups without their own account get two accounts for every cost object.
insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo)
select g.codigo_familia, g.codigo_grupo, g.codigo_empenho, o.codigo_objeto_custo
  from vexor_mat.grupo g
  join lateral (select oc.codigo_objeto_custo from vexor_ger.objeto_custo oc
                 where oc.ativo = 1 order by oc.codigo_objeto_custo limit 12) o on true
 where g.codigo_empenho is not null and g.permite_todas_contas_consumo = 0;
insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo)
select tg.codigo_familia, tg.codigo_grupo, e.conta, o.codigo_objeto_custo
  from t_grupo tg
  cross join unnest(tg.conta_alt) e(conta)
  cross join vexor_ger.objeto_custo o
 where tg.sem_padrao
on conflict do nothing;

-- Stock account per group and company (used with utiliza_grupo_contas = 1).
insert into vexor_mat.grupo_conta_contabil (codigo_familia, codigo_grupo, codigo_empresa, conta_estoque)
select g.codigo_familia, g.codigo_grupo, e.codigo_empresa, cc.codigo_conta_contabil
  from vexor_mat.grupo g
  cross join vexor_fis.empresa e
  join lateral (select c.codigo_conta_contabil
                  from vexor_fis.conta_contabil c
                 where c.codigo_empresa = e.codigo_empresa
                 order by (c.conta = g.conta_contabil) desc, c.tipo = 'A' desc, c.codigo_conta_contabil
                 limit 1) cc on true;

-- Stock records ------------------------------------------------------------------

-- Every active material is kept in the central warehouse of most companies
-- (always in the first company's), many also in the maintenance warehouse and a
-- few on the site.
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, ativo, id_endereco_almoxarifado,
                               codigo_unidade_medida, estoque_minimo, estoque_maximo)
select m.codigo_material, a.codigo_almoxarifado,
       case when random() < 0.02 then 0 else 1 end,
       (select ea.id_endereco_almoxarifado from vexor_mat.endereco_almoxarifado ea
         where ea.codigo_almoxarifado = a.codigo_almoxarifado
         order by ea.id_endereco_almoxarifado offset m.codigo_material % 40 limit 1),
       m.codigo_unidade_medida, m.estoque_minimo, m.estoque_maximo
  from vexor_mat.material m
  join vexor_mat.almoxarifado a on true
 where m.tipo_material = 'M'
   and case right(a.codigo_almoxarifado::text, 1)
         when '1' then a.codigo_almoxarifado = m.codigo_almoxarifado or random() < 0.85
         when '2' then m.codigo_familia in (1, 2, 3, 5) or random() < 0.3
         else random() < 0.15
       end;

-- Price of each material (temp), and the opening inventory, before the first
-- order and at least a year and a month ago.
create temp table t_preco as select codigo_material, preco from t_mat;
create temp table t_abertura as
select least(date_trunc('day', localtimestamp(0)) - interval '400 days',
             coalesce((select date_trunc('day', min(data_abertura)) - interval '1 day'
                         from vexor_man.ordem_servico), localtimestamp(0))) data;

insert into vexor_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, codigo_tipo_movimentacao,
   quantidade, valor_unitario, usuario)
select e.codigo_material, e.codigo_almoxarifado,
       (select data from t_abertura) + interval '8 hours',
       'E', 'INV', 22,
       case when p.preco > 500 then 2 + floor(random() * 4)
            when p.preco > 50 then 10 + floor(random() * 30)
            else 100 + floor(random() * 400) end,
       p.preco, 'ALMOXARIFE'
  from vexor_mat.estoque e
  join t_preco p on p.codigo_material = e.codigo_material;

-- Requisitions -------------------------------------------------------------------

-- Demo users who requisition, approve and withdraw.
create temp table t_usuario as
select row_number() over (order by f.codigo_funcionario) rn, upper(f.username) username, f.codigo_funcionario
  from vexor_rh.funcionario f
 where f.username is not null;
create temp table t_usuario_n as select greatest(count(*), 1) n from t_usuario;

-- Account an item of a group takes: the group's own, else one configured for it.
create temp table t_grupo_emp as
select g.codigo_familia, g.codigo_grupo,
       coalesce(g.codigo_empenho,
                (select min(ge.codigo_empenho) from vexor_mat.grupo_objeto_empenho ge
                  where ge.codigo_familia = g.codigo_familia and ge.codigo_grupo = g.codigo_grupo)) codigo_empenho
  from vexor_mat.grupo g;

-- The materials a requisition of a company can take, numbered per company,
-- each with the warehouse it is taken from.
create temp table t_req_mat as
select row_number() over (partition by x.codigo_empresa order by x.codigo_material) rn, x.*
  from (select distinct on (a.codigo_empresa, e.codigo_material)
               a.codigo_empresa, e.codigo_material, e.codigo_almoxarifado, m.codigo_unidade_medida,
               m.codigo_familia, m.codigo_grupo, g.codigo_empenho, p.preco
          from vexor_mat.estoque e
          join vexor_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado
          join vexor_mat.material m on m.codigo_material = e.codigo_material
          join t_grupo_emp g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
          join t_preco p on p.codigo_material = e.codigo_material
         where e.ativo = 1 and a.ativo = 1 and m.situacao = 'A'
           and not exists (select 1 from vexor_mat.historico_bloqueio_material h
                            where h.codigo_material = m.codigo_material)
         order by a.codigo_empresa, e.codigo_material, e.codigo_almoxarifado) x;
create temp table t_req_mat_n as
select codigo_empresa, count(*) n from t_req_mat group by codigo_empresa;
create index on t_req_mat (codigo_empresa, rn);
analyze t_req_mat;

-- One requisition for about every fourth order, dated a little after its opening.
-- Status: requisitions of closed orders are attended; the others are spread
-- over open, approved, attended and cancelled ones.
create temp table t_req as
select os.sequencial_ordem_servico, os.codigo_empresa, os.codigo_objeto_custo,
       least(os.data_abertura + ((floor(random() * 49)) || ' hours')::interval, localtimestamp(0)) data,
       os.data_encerramento, random() sorte, random() sorte2
  from vexor_man.ordem_servico os
 where os.sequencial_ordem_servico % 4 = 1;

create temp table t_req2 as
select nextval('vexor_mat.sq_numero_requisicao') numero_requisicao,
       extract(year from r.data)::int ano_requisicao, r.*,
       case when r.data_encerramento is not null then 'ATENDIDA'
            when r.sorte < 0.30 then 'ABERTA'
            when r.sorte < 0.50 then 'APROVADA'
            when r.sorte < 0.90 then 'ATENDIDA'
            when r.sorte < 0.96 then 'CANCELADA'
            else 'CANCELADA_ATENDIDA' end status,
       (select u.username from t_usuario u, t_usuario_n n
         where u.rn = 1 + (r.sequencial_ordem_servico / 4) % n.n) solicitante,
       (select u.codigo_funcionario from t_usuario u, t_usuario_n n
         where u.rn = 1 + (r.sequencial_ordem_servico / 4) % n.n) codigo_funcionario
  from t_req r
 order by r.data, r.sequencial_ordem_servico;
analyze t_req2;

insert into vexor_mat.requisicao
  (ano_requisicao, numero_requisicao, id_requisicao, data, solicitante, autorizante, retirante, tipo_requisicao,
   codigo_funcionario, observacoes, codigo_tipo_movimentacao, codigo_empresa, sequencial_ordem_servico,
   atendida, situacao, data_cancelamento, data_criacao, usuario_criacao)
select r.ano_requisicao, r.numero_requisicao, nextval('vexor_mat.sq_id_requisicao'), r.data, r.solicitante,
       case when r.status <> 'ABERTA' then (array['SUPERVISOR', 'ALMOXARIFE', 'ADMIN'])[1 + r.numero_requisicao % 3] end,
       case when r.status in ('ATENDIDA', 'CANCELADA_ATENDIDA')
            then (array['Carlos Eduardo Lima', 'Roberto Alves', 'Marcos Pereira', 'Luiz Fernando Costa'])[1 + r.numero_requisicao % 4] end,
       'A', r.codigo_funcionario,
       (array['Material para manutenção corretiva', 'Troca preventiva conforme plano',
              'Reposição de peças danificadas', 'Material para ajuste e regulagem',
              'Urgente - equipamento parado', 'Substituição após inspeção'])[1 + r.numero_requisicao % 6],
       2, r.codigo_empresa, r.sequencial_ordem_servico,
       case when r.status in ('ATENDIDA', 'CANCELADA_ATENDIDA') then 1 else 0 end,
       case when r.status <> 'ABERTA' then 'A' end,
       case when r.status like 'CANCELADA%'
            then least(r.data + interval '30 days', localtimestamp(0) - interval '1 hour') end,
       r.data, r.solicitante
  from t_req2 r;

-- A few requisitions without an order: consumption, protective equipment for
-- employees and a transfer between warehouses.
create temp table t_req_livre as
select nextval('vexor_mat.sq_numero_requisicao') numero_requisicao, x.*
  from (select e.codigo_empresa, s.n,
               date_trunc('day', localtimestamp(0)) - ((s.n * 3) || ' days')::interval + interval '9 hours' data,
               (select o.codigo_objeto_custo from vexor_ger.objeto_custo o
                 where o.codigo_empresa = e.codigo_empresa and o.ativo = 1
                 order by o.codigo_objeto_custo offset s.n % 3 limit 1) codigo_objeto_custo
          from vexor_fis.empresa e, generate_series(1, 12) s(n)) x
 order by x.data, x.codigo_empresa;

insert into vexor_mat.requisicao
  (ano_requisicao, numero_requisicao, id_requisicao, data, solicitante, autorizante, tipo_requisicao,
   codigo_funcionario, observacoes, codigo_tipo_movimentacao, codigo_empresa,
   codigo_almoxarifado_origem, codigo_almoxarifado_destino, atendida, situacao, data_criacao, usuario_criacao)
select extract(year from r.data)::int, r.numero_requisicao, nextval('vexor_mat.sq_id_requisicao'), r.data,
       u.username,
       case when r.n % 3 = 0 or r.n > 6 then 'SUPERVISOR' end,
       case when r.n % 4 = 1 then 'F' else 'A' end,
       u.codigo_funcionario,
       case when r.n % 4 = 1 then 'Entrega de EPI ao funcionário'
            when r.n % 6 = 2 then 'Transferência para o almoxarifado da manutenção'
            else 'Material de consumo do setor' end,
       case when r.n % 4 = 1 then 8 when r.n % 6 = 2 then 4 else 1 end,
       r.codigo_empresa,
       case when r.n % 6 = 2 and r.n % 4 <> 1 then r.codigo_empresa * 10 + 1 end,
       case when r.n % 6 = 2 and r.n % 4 <> 1 then r.codigo_empresa * 10 + 2 end,
       case when r.n > 6 then 1 else 0 end,
       case when r.n % 3 = 0 or r.n > 6 then 'A' end,
       r.data, u.username
  from t_req_livre r
  join t_usuario u on u.rn = 1 + r.n % (select n from t_usuario_n);

-- Items: one to four distinct materials per requisition, from the warehouse of
-- the requisition's company that keeps the material.
create temp table t_item as
select r.ano_requisicao, r.numero_requisicao, r.status, r.data, r.codigo_empresa,
       coalesce(r.codigo_objeto_custo, a.codigo_objeto_custo) codigo_objeto_custo,
       m.codigo_material, m.codigo_almoxarifado, m.codigo_unidade_medida, m.codigo_familia, m.codigo_grupo,
       m.codigo_empenho, m.preco, k.k
  from t_req2 r
  join t_req_mat_n mn on mn.codigo_empresa = r.codigo_empresa
  cross join lateral generate_series(0, floor(r.sorte2 * 4)::int) k(k)
  join t_req_mat m on m.codigo_empresa = r.codigo_empresa
                  and m.rn = 1 + (r.numero_requisicao * 13 + k.k * 7) % mn.n
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = m.codigo_almoxarifado
union all
select extract(year from r.data)::int, r.numero_requisicao,
       case when r.n > 6 then 'ATENDIDA' when r.n % 3 = 0 then 'APROVADA' else 'ABERTA' end,
       r.data, r.codigo_empresa, r.codigo_objeto_custo,
       m.codigo_material, m.codigo_almoxarifado, m.codigo_unidade_medida, m.codigo_familia, m.codigo_grupo,
       m.codigo_empenho, m.preco, k.k
  from t_req_livre r
  join t_req_mat_n mn on mn.codigo_empresa = r.codigo_empresa
  cross join generate_series(0, 1) k(k)
  join t_req_mat m on m.codigo_empresa = r.codigo_empresa
                  and m.rn = 1 + (r.numero_requisicao * 11 + k.k * 5) % mn.n;

insert into vexor_mat.item_requisicao
  (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo, codigo_empenho,
   quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada,
   quantidade_retirada, data_atendimento, quantidade_digitada_ret, codigo_unidade_digitada_ret, valor_unitario)
select i.ano_requisicao, i.numero_requisicao, i.codigo_material, i.codigo_almoxarifado, i.codigo_objeto_custo,
       i.codigo_empenho,
       q.qtd, i.codigo_unidade_medida, q.qtd,
       case when i.status = 'ABERTA' then 0 else q.qtd end,
       case when i.status in ('ATENDIDA', 'CANCELADA_ATENDIDA')
            then case when i.k = 1 and i.status = 'CANCELADA_ATENDIDA' then floor(q.qtd / 2) else q.qtd end end,
       case when i.status in ('ATENDIDA', 'CANCELADA_ATENDIDA')
            then least(i.data + interval '3 hours', localtimestamp(0)) end,
       case when i.status in ('ATENDIDA', 'CANCELADA_ATENDIDA') then q.qtd end,
       case when i.status in ('ATENDIDA', 'CANCELADA_ATENDIDA') then i.codigo_unidade_medida end,
       i.preco
  from t_item i
  cross join lateral (select case when i.preco > 500 then 1
                                  when i.preco > 50 then 1 + floor(random() * 3)
                                  when i.codigo_unidade_medida in ('M', 'KG', 'L') then 2 + floor(random() * 10)
                                  else 2 + floor(random() * 20) end qtd) q
on conflict do nothing;

-- Stock issued to attended items; returns of part of some of them.
insert into vexor_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, codigo_tipo_movimentacao,
   ano_documento, documento, quantidade, valor_unitario, codigo_objeto_custo, usuario)
select i.codigo_material, i.codigo_almoxarifado, i.data_atendimento, 'S', 'REQ', r.codigo_tipo_movimentacao,
       i.ano_requisicao, i.numero_requisicao, i.quantidade_retirada, 0, i.codigo_objeto_custo, 'ALMOXARIFE'
  from vexor_mat.item_requisicao i
  join vexor_mat.requisicao r on r.ano_requisicao = i.ano_requisicao and r.numero_requisicao = i.numero_requisicao
 where i.quantidade_retirada > 0;

-- Stock still held for open requisitions.
insert into vexor_mat.requisicao_reservado (ano_requisicao, numero_requisicao, codigo_material,
                                            codigo_almoxarifado, quantidade, data)
select i.ano_requisicao, i.numero_requisicao, i.codigo_material, i.codigo_almoxarifado,
       i.quantidade_requisitada, r.data
  from vexor_mat.item_requisicao i
  join vexor_mat.requisicao r on r.ano_requisicao = i.ano_requisicao and r.numero_requisicao = i.numero_requisicao
 where coalesce(r.atendida, 0) = 0 and r.data_cancelamento is null
   and r.codigo_tipo_movimentacao <> 4;

create temp table t_dev as
select row_number() over (order by i.ano_requisicao, i.numero_requisicao) numero_devolucao,
       i.*, r.sequencial_ordem_servico, r.codigo_empresa, r.solicitante
  from vexor_mat.item_requisicao i
  join vexor_mat.requisicao r on r.ano_requisicao = i.ano_requisicao and r.numero_requisicao = i.numero_requisicao
 where i.quantidade_retirada >= 2
   and r.sequencial_ordem_servico is not null
   and (i.numero_requisicao * 7 + i.codigo_material) % 13 = 0;

insert into vexor_mat.devolucao (ano_devolucao, numero_devolucao, data, codigo_empresa, codigo_almoxarifado,
                                 sequencial_ordem_servico, ano_requisicao, numero_requisicao, observacao,
                                 usuario_criacao, data_criacao)
select distinct on (d.ano_requisicao, d.numero_requisicao)
       extract(year from least(d.data_atendimento + interval '2 days', localtimestamp(0)))::int,
       d.numero_devolucao, least(d.data_atendimento + interval '2 days', localtimestamp(0)), d.codigo_empresa,
       d.codigo_almoxarifado, d.sequencial_ordem_servico, d.ano_requisicao, d.numero_requisicao,
       'Sobra de material após o serviço', d.solicitante,
       least(d.data_atendimento + interval '2 days', localtimestamp(0))
  from t_dev d
 order by d.ano_requisicao, d.numero_requisicao, d.numero_devolucao;

insert into vexor_mat.item_devolucao (ano_devolucao, numero_devolucao, codigo_material, codigo_almoxarifado,
                                      codigo_objeto_custo, quantidade_digitada, codigo_unidade_digitada,
                                      quantidade_devolvida, codigo_unidade_devolvida)
select dv.ano_devolucao, dv.numero_devolucao, d.codigo_material, d.codigo_almoxarifado, d.codigo_objeto_custo,
       floor(d.quantidade_retirada / 2), d.codigo_unidade_digitada,
       floor(d.quantidade_retirada / 2), d.codigo_unidade_digitada
  from vexor_mat.devolucao dv
  join t_dev d on d.numero_devolucao = dv.numero_devolucao;

insert into vexor_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, codigo_tipo_movimentacao,
   ano_documento, documento, quantidade, valor_unitario, codigo_objeto_custo, usuario)
select i.codigo_material, i.codigo_almoxarifado, dv.data, 'E', 'DEV', 21, dv.ano_devolucao, dv.numero_devolucao,
       i.quantidade_devolvida, 0, i.codigo_objeto_custo, dv.usuario_criacao
  from vexor_mat.item_devolucao i
  join vexor_mat.devolucao dv on dv.ano_devolucao = i.ano_devolucao and dv.numero_devolucao = i.numero_devolucao;

-- Usual suppliers of each family.
create temp table t_fornecedor (codigo_familia bigint, fornecedores int[]);
insert into t_fornecedor values
  (1, '{2,10,16}'), (2, '{1,9,11}'), (3, '{3,18}'), (4, '{4,13,12}'),
  (5, '{5,14,15}'), (6, '{6,19}'), (7, '{7,12,20}'), (8, '{8,17}');

-- Purchase notes: each quarter a stock record is replenished by what it issued
-- in the quarter plus a little, now and then also without issues; items are
-- grouped into notes per company, supplier and week.
create temp table t_compra as
with consumo as (
  select c.codigo_material, c.codigo_almoxarifado, date_trunc('quarter', c.data_saldo) trimestre,
         sum(c.quantidade) quantidade
    from vexor_mat.conta_corrente_estoque c
   where c.especie = 'REQ' and c.operacao = 'S'
   group by 1, 2, 3),
trimestres as (
  select generate_series(date_trunc('quarter', (select data from t_abertura)),
                         date_trunc('quarter', localtimestamp(0)), interval '3 months') trimestre)
select e.codigo_material, e.codigo_almoxarifado, a.codigo_empresa,
       least(date_trunc('week', t.trimestre + (floor(random() * 20) || ' days')::interval) + interval '1 day 10 hours',
             date_trunc('day', localtimestamp(0)) - interval '1 day' + interval '10 hours') data_entrada,
       (f.fornecedores)[1 + floor(random() * array_length(f.fornecedores, 1))::int] codigo_fornecedor,
       coalesce(c.quantidade, 0)
         + case when p.preco > 500 then floor(random() * 2)
                when p.preco > 50 then 2 + floor(random() * 9)
                else 10 + floor(random() * 50) end quantidade,
       round(p.preco * (0.9 + random() * 0.25)::numeric, 2) valor_unitario
  from vexor_mat.estoque e
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado
  join t_preco p on p.codigo_material = e.codigo_material
  join vexor_mat.material m on m.codigo_material = e.codigo_material
  join t_fornecedor f on f.codigo_familia = m.codigo_familia
  cross join trimestres t
  left join consumo c on c.codigo_material = e.codigo_material and c.codigo_almoxarifado = e.codigo_almoxarifado
                     and c.trimestre = t.trimestre
 where c.quantidade > 0 or random() < 0.2;
delete from t_compra where quantidade <= 0;

create temp table t_nota as
select row_number() over (order by data_entrada, codigo_empresa, codigo_fornecedor) rn,
       codigo_empresa, codigo_fornecedor, data_entrada
  from (select distinct codigo_empresa, codigo_fornecedor, data_entrada from t_compra) x;

insert into vexor_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, serie, data_entrada, data_emissao,
                                    codigo_fornecedor, codigo_empresa)
select n.rn, 10000 + n.rn * 3 + n.codigo_fornecedor, '1', n.data_entrada,
       n.data_entrada - interval '2 days', n.codigo_fornecedor, n.codigo_empresa
  from t_nota n;

insert into vexor_mat.item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado, quantidade,
                                    codigo_unidade_medida, valor_unitario, valor_total)
select distinct on (n.rn, c.codigo_material, c.codigo_almoxarifado)
       n.rn, c.codigo_material, c.codigo_almoxarifado, c.quantidade, m.codigo_unidade_medida,
       c.valor_unitario, round(c.quantidade * c.valor_unitario, 2)
  from t_compra c
  join t_nota n on n.codigo_empresa = c.codigo_empresa and n.codigo_fornecedor = c.codigo_fornecedor
               and n.data_entrada = c.data_entrada
  join vexor_mat.material m on m.codigo_material = c.codigo_material
 order by n.rn, c.codigo_material, c.codigo_almoxarifado;

insert into vexor_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
                                                 codigo_objeto_custo, quantidade)
select i.sequencial_nota_entrada, i.codigo_material, i.codigo_almoxarifado, a.codigo_objeto_custo, i.quantidade
  from vexor_mat.item_entrada i
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = i.codigo_almoxarifado;

insert into vexor_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, codigo_tipo_movimentacao,
   ano_documento, documento, quantidade, valor_unitario, usuario)
select i.codigo_material, i.codigo_almoxarifado, n.data_entrada, 'E', 'NFE', 20,
       extract(year from n.data_entrada)::int, n.nota_entrada, i.quantidade, i.valor_unitario, 'ALMOXARIFE'
  from vexor_mat.item_entrada i
  join vexor_mat.nota_entrada n on n.sequencial_nota_entrada = i.sequencial_nota_entrada;

update vexor_mat.nota_entrada n
   set valor_total = (select sum(i.valor_total) from vexor_mat.item_entrada i
                       where i.sequencial_nota_entrada = n.sequencial_nota_entrada);

-- Inventory adjustments: where the stock does not cover what is issued and
-- reserved, the opening inventory gets the difference; a few records are counted
-- down to their reservations, so the "insufficient stock" refusal has
-- something to show.
create temp table t_saldo as
select e.codigo_material, e.codigo_almoxarifado,
       vexor_mat.estoque_atual_almoxarifado(e.codigo_material, e.codigo_almoxarifado, localtimestamp(0)) saldo,
       vexor_mat_pkg_requisicao_reservado.reservado(e.codigo_material, e.codigo_almoxarifado) reservado,
       m.permite_estoque_negativo, p.preco
  from vexor_mat.estoque e
  join vexor_mat.material m on m.codigo_material = e.codigo_material
  join t_preco p on p.codigo_material = e.codigo_material;

insert into vexor_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, codigo_tipo_movimentacao,
   quantidade, valor_unitario, usuario)
select s.codigo_material, s.codigo_almoxarifado,
       case when s.saldo < s.reservado then (select data from t_abertura) + interval '9 hours'
            else date_trunc('day', localtimestamp(0)) - interval '1 day' + interval '7 hours' end,
       case when s.saldo < s.reservado then 'E' else 'S' end, 'INV',
       case when s.saldo < s.reservado then 22 else 23 end,
       case when s.saldo < s.reservado
            then s.reservado - s.saldo + case when s.preco > 500 then 2 when s.preco > 50 then 15 else 120 end
            else s.saldo - s.reservado end,
       0, 'ALMOXARIFE'
  from t_saldo s
 where (s.saldo < s.reservado and s.permite_estoque_negativo = 0)
    or (s.saldo > s.reservado and (s.codigo_material * 31 + s.codigo_almoxarifado) % 29 = 0);

-- Consumption quotas -------------------------------------------------------------

-- For the quota-controlled families: every company, cost object and material
-- that items use, and the demo users' own cost objects, this year and last.
-- The quota per period is a little above the typical use; some are tight.
insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
select x.codigo_empresa, x.codigo_objeto_custo, x.codigo_material, y.ano,
       (array['M', 'M', 'B', 'T', 'S', 'A'])[1 + (x.codigo_material + x.codigo_objeto_custo) % 6],
       case when (x.codigo_material + x.codigo_objeto_custo + y.ano) % 9 = 0 then 2
            else 20 * case (array['M', 'M', 'B', 'T', 'S', 'A'])[1 + (x.codigo_material + x.codigo_objeto_custo) % 6]
                        when 'M' then 1 when 'B' then 2 when 'T' then 3 when 'S' then 6 else 12 end end
  from (select distinct r.codigo_empresa, i.codigo_objeto_custo, i.codigo_material
          from vexor_mat.item_requisicao i
          join vexor_mat.requisicao r on r.ano_requisicao = i.ano_requisicao and r.numero_requisicao = i.numero_requisicao
          join vexor_mat.material m on m.codigo_material = i.codigo_material
          join vexor_mat.familia f on f.codigo_familia = m.codigo_familia
         where f.controla_cota_consumo = 1 and i.codigo_objeto_custo is not null
        union
        select a.codigo_empresa, f.codigo_objeto_custo, m.codigo_material
          from vexor_rh.funcionario f
          join vexor_mat.almoxarifado a on a.central = 1
          join vexor_mat.material m on m.codigo_familia in (3, 6, 8) and m.tipo_material = 'M'
         where f.username is not null and f.codigo_objeto_custo is not null) x
  cross join (select extract(year from localtimestamp(0))::int - s ano from generate_series(0, 1) s) y;

-- Purchase requests and purchase orders -----------------------------------------

create temp table t_sol as
select nextval('vexor_mat.sq_solicitacao_compra') numero_solicitacao, x.*
  from (select s.n, e.codigo_empresa,
               date_trunc('day', localtimestamp(0)) - ((floor(random() * 180)) || ' days')::interval
                 + ((8 + floor(random() * 9)) || ' hours')::interval data,
               random() sorte, m.codigo_material, m.codigo_familia, m.codigo_grupo, m.lead_time,
               m.aplicacao_direta
          from generate_series(1, greatest(60, :orders / 25)) s(n)
          join vexor_fis.empresa e
            on e.codigo_empresa = (select array_agg(codigo_empresa order by codigo_empresa) from vexor_fis.empresa)
                                  [1 + s.n % (select count(*) from vexor_fis.empresa)]
          join (select codigo_material, codigo_familia, codigo_grupo, lead_time, aplicacao_direta,
                       row_number() over (order by codigo_material) rn
                  from vexor_mat.material where forma_compra = 'PC' and tipo_material = 'M') m
            on m.rn = 1 + (s.n * 17) % (select count(*) from vexor_mat.material
                                        where forma_compra = 'PC' and tipo_material = 'M')) x
 order by x.data, x.n;

-- Orders still open, the first fifty per company, for direct application requests.
create temp table t_os_aberta as
select x.codigo_empresa, x.rn, x.sequencial_ordem_servico
  from (select os.codigo_empresa, os.sequencial_ordem_servico,
               row_number() over (partition by os.codigo_empresa order by os.sequencial_ordem_servico) rn
          from vexor_man.ordem_servico os
         where os.data_encerramento is null) x
 where x.rn <= 50;
create temp table t_os_aberta_n as
select codigo_empresa, count(*) n from t_os_aberta group by codigo_empresa;

create temp table t_sol2 as
select s.*, extract(year from s.data)::int ano_solicitacao,
       case when s.sorte < 0.20 then 'P' when s.sorte < 0.45 then 'S' when s.sorte < 0.55 then 'N'
            when s.sorte < 0.70 then 'EM_COMPRA' when s.sorte < 0.95 then 'COMPRADA' else 'BAIXADA' end estado,
       case when s.aplicacao_direta = 1 or s.n % 5 = 0 then 2 else 1 end tipo,
       (select oa.sequencial_ordem_servico from t_os_aberta oa, t_os_aberta_n an
         where oa.codigo_empresa = s.codigo_empresa and an.codigo_empresa = s.codigo_empresa
           and oa.rn = 1 + s.n % an.n) sequencial_ordem_servico
  from t_sol s;

create temp table t_oc as
select s.numero_solicitacao, s.ano_solicitacao ano_ordem_compra,
       nextval('vexor_mat.sq_ordem_compra') numero_ordem_compra
  from t_sol2 s where s.estado = 'COMPRADA' order by s.numero_solicitacao;

insert into vexor_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, codigo_fornecedor, data,
                                    previsao_entrega, situacao, usuario)
select o.ano_ordem_compra, o.numero_ordem_compra, s.codigo_empresa,
       (select t.fornecedores[1] from t_fornecedor t where t.codigo_familia = s.codigo_familia),
       least(s.data + interval '5 days', localtimestamp(0)),
       s.data + ((5 + coalesce(s.lead_time, 10)) || ' days')::interval,
       case when s.data < localtimestamp(0) - interval '60 days' then 'E' else 'A' end, 'COMPRAS'
  from t_oc o join t_sol2 s on s.numero_solicitacao = o.numero_solicitacao;

insert into vexor_mat.solicitacao_compra
  (ano_solicitacao, numero_solicitacao, codigo_empresa, codigo_material, codigo_almoxarifado, data, quantidade,
   codigo_unidade_medida, previsao_entrega, aprovado, autorizante, data_aprovacao, marca, tipo, forma,
   codigo_objeto_custo, codigo_objeto_custo_orcamento, codigo_empenho, observacao, codigo_funcionario,
   uso_interno, prioridade, sequencial_ordem_servico, ano_processo, numero_processo, data_baixa, usuario_baixa)
select s.ano_solicitacao, s.numero_solicitacao, s.codigo_empresa, s.codigo_material, s.codigo_empresa * 10 + 1,
       s.data,
       greatest(1, round(case when p.preco > 500 then 1 + s.n % 2
                              when p.preco > 50 then 2 + s.n % 9
                              else 10 * (1 + s.n % 10) end / cu.fator_conversao)),
       cu.unidade_medida_conversao,
       s.data + ((coalesce(s.lead_time, 10)) || ' days')::interval,
       case s.estado when 'P' then 'P' when 'N' then 'N' else 'S' end,
       case when s.estado <> 'P' then (array['SUPERVISOR', 'ADMIN'])[1 + s.n % 2] end,
       case when s.estado <> 'P' then date_trunc('day', s.data) + interval '1 day' end,
       (array['SKF', 'NSK', 'WEG', 'Schneider', '3M', 'Gates', 'Tramontina', 'Bosch', 'Mobil', 'Vonder',
              'Parker', 'Festo', null, null])[1 + s.n % 14],
       s.tipo, 1,
       case when s.tipo = 2 then os.codigo_objeto_custo else a.codigo_objeto_custo end,
       case when s.tipo = 2 then os.codigo_objeto_custo else a.codigo_objeto_custo end,
       case when s.tipo = 2 then coalesce(g.codigo_empenho, g.conta_contabil) else g.conta_contabil end,
       (array['Reposição de estoque mínimo', 'Compra para parada programada',
              'Material solicitado pela manutenção', 'Substituição de item danificado',
              'Cotar com pelo menos três fornecedores', null])[1 + s.n % 6],
       (select u.codigo_funcionario from t_usuario u where u.rn = 1 + s.n % (select n from t_usuario_n)),
       case when s.n % 7 = 0 then 'Verificar prazo de entrega com o fornecedor' end,
       case when s.n % 10 = 0 then 1 else 0 end,
       case when s.tipo = 2 then s.sequencial_ordem_servico end,
       case when s.estado in ('EM_COMPRA', 'COMPRADA') then s.ano_solicitacao end,
       case when s.estado = 'EM_COMPRA' then 900000 + s.numero_solicitacao
            when s.estado = 'COMPRADA' then o.numero_ordem_compra end,
       case when s.estado = 'BAIXADA' then least(s.data + interval '20 days', localtimestamp(0)) end,
       case when s.estado = 'BAIXADA' then 'COMPRAS' end
  from t_sol2 s
  join vexor_mat.grupo g on g.codigo_familia = s.codigo_familia and g.codigo_grupo = s.codigo_grupo
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = s.codigo_empresa * 10 + 1
  join vexor_mat.conversao_unidade cu on cu.codigo_material = s.codigo_material and cu.unidade_default = 1
  join t_preco p on p.codigo_material = s.codigo_material
  left join vexor_man.ordem_servico os on os.sequencial_ordem_servico = s.sequencial_ordem_servico
  left join t_oc o on o.numero_solicitacao = s.numero_solicitacao;

insert into vexor_mat.item_ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_almoxarifado,
                                         quantidade, quantidade_recebida, valor_unitario)
select oc.ano_ordem_compra, oc.numero_ordem_compra, s.codigo_material, s.codigo_almoxarifado,
       s.quantidade * cu.fator_conversao,
       case when oc.situacao = 'E' then s.quantidade * cu.fator_conversao
            when s.numero_solicitacao % 3 = 0 then floor(s.quantidade * cu.fator_conversao / 2) else 0 end,
       p.preco
  from vexor_mat.ordem_compra oc
  join vexor_mat.solicitacao_compra s
    on s.ano_processo = oc.ano_ordem_compra and s.numero_processo = oc.numero_ordem_compra
  join vexor_mat.conversao_unidade cu
    on cu.codigo_material = s.codigo_material and cu.unidade_medida_conversao = s.codigo_unidade_medida
  join t_preco p on p.codigo_material = s.codigo_material;

-- Attachments of a few requests.
insert into vexor_mat.solicitacao_compra_anexos
  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo, observacao, anexo,
   enviar_fornecedor, usuario, data)
select nextval('vexor_mat.sq_solicitacao_compra_anexos'), s.ano_solicitacao, s.numero_solicitacao,
       f.nome, f.descricao,
       convert_to(f.conteudo || ' - solicitação ' || s.numero_solicitacao || '/' || s.ano_solicitacao
                  || E'\nMaterial: ' || m.codigo_material || ' - ' || m.nome || E'\n', 'UTF8'),
       f.enviar, 'ALMOXARIFE', date_trunc('day', s.data)
  from (select * from vexor_mat.solicitacao_compra order by numero_solicitacao limit 10) s
  join vexor_mat.material m on m.codigo_material = s.codigo_material
  join (values (0, 'orcamento_fornecedor.txt', 'Orçamento do fornecedor', 'Orçamento recebido por e-mail', 1),
               (1, 'especificacao_tecnica.txt', 'Especificação técnica do item', 'Especificação técnica', 1),
               (2, 'justificativa_compra.txt', 'Justificativa da compra', 'Justificativa interna', 0)) f(k, nome, descricao, conteudo, enviar)
    on f.k <= s.numero_solicitacao % 3;

-- Direct application: material bought on a purchase note for an order.
create temp table t_nota_os as
select row_number() over (order by os.sequencial_ordem_servico) + (select max(sequencial_nota_entrada) from vexor_mat.nota_entrada) seq,
       os.sequencial_ordem_servico, os.codigo_empresa, os.codigo_objeto_custo,
       least(os.data_abertura + interval '2 days', localtimestamp(0)) data_entrada
  from vexor_man.ordem_servico os
 where os.sequencial_ordem_servico % 40 = 3;

insert into vexor_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, serie, data_entrada, data_emissao,
                                    codigo_fornecedor, codigo_empresa)
select n.seq, 50000 + n.seq, '1', n.data_entrada, n.data_entrada - interval '1 day',
       1 + n.sequencial_ordem_servico % 20, n.codigo_empresa
  from t_nota_os n;

insert into vexor_mat.item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado, quantidade,
                                    codigo_unidade_medida, valor_unitario, valor_total)
select n.seq, m.codigo_material, m.codigo_almoxarifado, q.qtd, m.codigo_unidade_medida, m.preco,
       round(q.qtd * m.preco, 2)
  from t_nota_os n
  join t_req_mat_n mn on mn.codigo_empresa = n.codigo_empresa
  cross join generate_series(0, 1) k(k)
  join t_req_mat m on m.codigo_empresa = n.codigo_empresa
                  and m.rn = 1 + (n.sequencial_ordem_servico * 5 + k.k * 11) % mn.n
  cross join lateral (select 1 + (n.sequencial_ordem_servico + k.k) % 4 qtd) q;

insert into vexor_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
                                                 codigo_objeto_custo, quantidade, num_os_manutencao_industrial,
                                                 quantidade_os_manutencao)
select i.sequencial_nota_entrada, i.codigo_material, i.codigo_almoxarifado, n.codigo_objeto_custo, i.quantidade,
       n.sequencial_ordem_servico, i.quantidade
  from vexor_mat.item_entrada i
  join t_nota_os n on n.seq = i.sequencial_nota_entrada;

update vexor_mat.nota_entrada n
   set valor_total = (select sum(i.valor_total) from vexor_mat.item_entrada i
                       where i.sequencial_nota_entrada = n.sequencial_nota_entrada)
 where n.valor_total is null;

-- Sequences continue after the demo rows.
select setval('vexor_mat.sq_nota_entrada', (select coalesce(max(sequencial_nota_entrada), 0) + 1 from vexor_mat.nota_entrada), false);
select setval('vexor_mat.sq_numero_devolucao', (select coalesce(max(numero_devolucao), 0) + 1 from vexor_mat.devolucao), false);

-- Statistics and visibility maps, so the stock figures use index-only scans at once.
vacuum (analyze) vexor_mat.material, vexor_mat.estoque, vexor_mat.conta_corrente_estoque, vexor_mat.requisicao,
        vexor_mat.item_requisicao, vexor_mat.requisicao_reservado, vexor_mat.cota_consumo,
        vexor_mat.solicitacao_compra, vexor_mat.nota_entrada, vexor_mat.item_entrada;

-- Default requisition movement type of two demo users.
update vexor.usuario_preferencias p
   set tipo_mov_requisicao_default = case f.username when 'PLANEJADOR' then 2 else 1 end
  from vexor_rh.funcionario f
 where f.id_entidade = p.id_entidade
   and f.username in ('PLANEJADOR', 'ALMOXARIFE');

-- Every foreign key of the materials schema must hold for the demo rows.
set session_replication_role = origin;
do $$
declare
  c record;
  v_falhas bigint;
begin
  for c in
    select con.conname, con.conrelid::regclass tabela, con.confrelid::regclass referida,
           (select string_agg(format('f.%I = p.%I', a.attname, b.attname), ' and ' order by k.ord)
              from unnest(con.conkey, con.confkey) with ordinality k(fk, pk, ord)
              join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.fk
              join pg_attribute b on b.attrelid = con.confrelid and b.attnum = k.pk) juncao,
           (select string_agg(format('f.%I is not null', a.attname), ' and ')
              from unnest(con.conkey) k(fk)
              join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.fk) preenchido
      from pg_constraint con
     where con.contype = 'f'
       and con.connamespace = 'vexor_mat'::regnamespace
  loop
    execute format('select count(*) from %s f where %s and not exists (select 1 from %s p where %s)',
                   c.tabela, c.preenchido, c.referida, c.juncao)
      into v_falhas;
    if v_falhas > 0 then
      raise exception 'demo data: % rows of % break foreign key %', v_falhas, c.tabela, c.conname;
    end if;
  end loop;
end
$$;
