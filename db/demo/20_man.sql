-- Demo data of industrial maintenance: registers, the equipment tree (400 pieces) with
-- recommendations, tools, characteristics, attachments, preventive plans and lubrication
-- points, and :orders service orders in every situation with labour, bulletins,
-- contractor services, failure analyses and asset transfers. Keys numbered from 1.

SET client_min_messages = warning;
SELECT setseed(0.42);

------------------------------------------------------------------------------------------
-- Registers
------------------------------------------------------------------------------------------

INSERT INTO vexor_man.tipo_manutencao_os (sequencial_tipo_manutencao, codigo_tipo_manutencao, descricao, tipo_manutencao) VALUES
 (1, 1, 'Corretiva Emergencial', 'C'),
 (2, 2, 'Corretiva Programada', 'C'),
 (3, 3, 'Preventiva Mecânica', 'P'),
 (4, 4, 'Preventiva Elétrica', 'P'),
 (5, 5, 'Preditiva - Análise de Vibração', 'D'),
 (6, 6, 'Preditiva - Termografia', 'D'),
 (7, 7, 'Lubrificação', 'P'),
 (8, 8, 'Melhoria', 'O'),
 (9, 9, 'Inspeção de Segurança', 'O'),
 (10, 10, 'Instalação e Montagem', 'O');

INSERT INTO vexor_man.risco_servico_os (sequencial_risco, codigo_risco, descricao, exige_atr) VALUES
 (1, 1, 'Partes móveis - risco de prensamento', 'N'),
 (2, 2, 'Choque elétrico', 'S'),
 (3, 3, 'Trabalho em altura', 'S'),
 (4, 4, 'Espaço confinado', 'S'),
 (5, 5, 'Superfícies quentes', 'N'),
 (6, 6, 'Produtos químicos', 'N'),
 (7, 7, 'Ruído elevado', 'N'),
 (8, 8, 'Içamento de cargas', 'S');

INSERT INTO vexor_man.prioridade_servico_os (sequencial_prioridade, codigo_prioridade, descricao) VALUES
 (1, 1, 'Emergência - atendimento imediato'),
 (2, 2, 'Urgente - até 24 horas'),
 (3, 3, 'Alta - até 3 dias'),
 (4, 4, 'Normal - até 7 dias'),
 (5, 5, 'Baixa - programar'),
 (6, 6, 'Parada programada');

INSERT INTO vexor_man.seguranca_os (sequencial_seguranca, codigo_seguranca, descricao) VALUES
 (1, 1, 'Capacete, óculos de segurança e botina'),
 (2, 2, 'Capacete, óculos, botina e luvas de vaqueta'),
 (3, 3, 'Protetor auricular tipo concha'),
 (4, 4, 'Cinto de segurança tipo paraquedista com talabarte duplo'),
 (5, 5, 'Luvas isolantes classe 0 e vestimenta NR-10'),
 (6, 6, 'Máscara semifacial com filtro químico'),
 (7, 7, 'Avental, mangote e perneira de raspa'),
 (8, 8, 'Detector de gases e respirador autônomo');

INSERT INTO vexor_man.providencia_os (sequencial_providencia, codigo_providencia, descricao) VALUES
 (1, 1, 'Bloquear e etiquetar as fontes de energia'),
 (2, 2, 'Isolar e sinalizar a área de trabalho'),
 (3, 3, 'Emitir permissão de trabalho'),
 (4, 4, 'Desenergizar e testar ausência de tensão'),
 (5, 5, 'Drenar e despressurizar a linha'),
 (6, 6, 'Comunicar a operação antes de iniciar'),
 (7, 7, 'Aguardar o resfriamento do equipamento');

INSERT INTO vexor_man.procedimento_padrao (sequencial_procedimento_padrao, codigo_procedimento_padrao, descricao, tempo_execucao_padrao) VALUES
 (1, '0', 'Procedimento geral de manutenção', NULL),
 (2, 'POP-001', 'Troca de rolamentos de motor elétrico', '2000-01-01 03:00:00'),
 (3, 'POP-002', 'Alinhamento a laser de conjunto motor-bomba', '2000-01-01 02:00:00'),
 (4, 'POP-003', 'Inspeção de painel elétrico de baixa tensão', '2000-01-01 01:30:00'),
 (5, 'POP-004', 'Troca de correias em V', '2000-01-01 01:00:00'),
 (6, 'POP-005', 'Lubrificação de mancais', '2000-01-01 00:45:00'),
 (7, 'POP-006', 'Troca de selo mecânico de bomba centrífuga', '2000-01-01 04:00:00'),
 (8, 'POP-007', 'Substituição de válvula gaveta', '2000-01-01 03:30:00'),
 (9, 'POP-008', 'Revisão de redutor de velocidade', '2000-01-01 08:00:00'),
 (10, 'POP-009', 'Calibração de instrumento de pressão', '2000-01-01 01:00:00'),
 (11, 'POP-010', 'Reparo de solda em estrutura metálica', '2000-01-01 05:00:00');

INSERT INTO vexor_man.procedimento_padrao_item (sequencial_proc_padrao_item, sequencial_procedimento_padrao, ordem, descricao)
SELECT row_number() OVER (ORDER BY p, k), p, s.ordem, s.descricao
  FROM (VALUES
   (1, 1, '1', 'Avaliar os riscos da atividade e preencher a análise preliminar de risco'),
   (1, 2, '2', 'Bloquear as fontes de energia e sinalizar a área'),
   (1, 3, '3', 'Executar o serviço conforme a solicitação'),
   (1, 4, '4', 'Limpar o local e devolver o equipamento à operação'),
   (2, 1, '1', 'Bloquear o motor no CCM e testar ausência de tensão'),
   (2, 2, '2', 'Desacoplar o motor e remover a tampa traseira'),
   (2, 3, '3', 'Sacar os rolamentos com saca-polias hidráulico'),
   (2, 4, '4', 'Aquecer os rolamentos novos em aquecedor indutivo a 110 °C'),
   (2, 5, '5', 'Montar, lubrificar e fechar o motor'),
   (2, 6, '6', 'Medir isolação com megôhmetro e testar em vazio'),
   (3, 1, '1', 'Bloquear o conjunto e remover a proteção do acoplamento'),
   (3, 2, '2', 'Verificar pé manco e corrigir com calços'),
   (3, 3, '3', 'Instalar os sensores do alinhador a laser'),
   (3, 4, '4', 'Corrigir desalinhamento vertical e horizontal'),
   (3, 5, '5', 'Registrar os valores finais e reinstalar a proteção'),
   (4, 1, '1', 'Desenergizar o painel e testar ausência de tensão'),
   (4, 2, '2', 'Reapertar bornes e conexões de potência'),
   (4, 3, '3', 'Limpar o painel com aspirador e pincel'),
   (4, 4, '3a', 'Verificar ventiladores e filtros do painel'),
   (4, 5, '4', 'Energizar e registrar correntes das cargas'),
   (5, 1, '1', 'Bloquear o equipamento'),
   (5, 2, '2', 'Aliviar o tensionador e remover as correias antigas'),
   (5, 3, '3', 'Verificar o alinhamento das polias'),
   (5, 4, '4', 'Montar o jogo novo e tensionar conforme tabela'),
   (6, 1, '1', 'Limpar as graxeiras antes de aplicar o lubrificante'),
   (6, 2, '2', 'Aplicar a quantidade de graxa indicada no plano'),
   (6, 3, '3', 'Registrar a lubrificação no boletim'),
   (7, 1, '1', 'Bloquear a bomba e fechar as válvulas de sucção e recalque'),
   (7, 2, '2', 'Drenar a carcaça e remover o conjunto rotativo'),
   (7, 3, '3', 'Substituir o selo mecânico e as juntas'),
   (7, 4, '4', 'Montar, alinhar e testar sem vazamento'),
   (8, 1, '1', 'Despressurizar e drenar a linha'),
   (8, 2, '2', 'Remover a válvula e limpar as faces dos flanges'),
   (8, 3, '3', 'Instalar a válvula nova com juntas novas'),
   (8, 4, '4', 'Pressurizar e verificar vazamentos'),
   (9, 1, '1', 'Drenar o óleo e coletar amostra para análise'),
   (9, 2, '2', 'Abrir o redutor e inspecionar engrenagens e rolamentos'),
   (9, 3, '3', 'Substituir retentores e rolamentos desgastados'),
   (9, 4, '4', 'Fechar, abastecer com óleo novo e testar'),
   (10, 1, '1', 'Retirar o instrumento de operação'),
   (10, 2, '2', 'Comparar com o padrão em cinco pontos da escala'),
   (10, 3, '3', 'Ajustar e emitir o certificado de calibração'),
   (11, 1, '1', 'Liberar a área para trabalho a quente'),
   (11, 2, '2', 'Remover a trinca com disco e goivagem'),
   (11, 3, '3', 'Soldar com eletrodo E7018 e inspecionar com líquido penetrante'),
   (11, 4, '4', 'Aplicar pintura de fundo e acabamento')
  ) s(p, k, ordem, descricao);

INSERT INTO vexor_man.servico (sequencial_servico, codigo_servico, descricao, tipo) VALUES
 (1, 'MEC01', 'Manutenção mecânica geral', 'M'),
 (2, 'MEC02', 'Montagem e desmontagem de equipamentos', 'M'),
 (3, 'MEC03', 'Alinhamento de conjuntos rotativos', 'M'),
 (4, 'ELE01', 'Manutenção elétrica geral', 'E'),
 (5, 'ELE02', 'Rebobinamento de motores', 'E'),
 (6, 'USI01', 'Usinagem em torno convencional', 'U'),
 (7, 'USI02', 'Fresagem e furação', 'U'),
 (8, 'LUB01', 'Lubrificação de equipamentos', 'L'),
 (9, 'CAL01', 'Caldeiraria e soldagem', 'C'),
 (10, 'PIN01', 'Pintura industrial', 'P'),
 (11, 'PED01', 'Alvenaria e reparos civis', 'P'),
 (12, 'INS01', 'Calibração de instrumentos', 'I'),
 (13, 'INS02', 'Manutenção de válvulas de controle', 'I'),
 (14, 'MEC04', 'Balanceamento dinâmico', 'M');

INSERT INTO vexor_man.referencia_preco (sequencial_referencia_preco, rpm, cv, valor) VALUES
 (1, 1750, 5, 380.00), (2, 1750, 10, 520.00), (3, 1750, 25, 890.00), (4, 1750, 50, 1450.00),
 (5, 1750, 75, 2100.00), (6, 1750, 100, 2850.00), (7, 3500, 10, 560.00), (8, 3500, 30, 1100.00),
 (9, 1150, 40, 1380.00), (10, 1150, 150, 4200.00);

INSERT INTO vexor_man.falhas (id_falhas, descricao, ativo) VALUES
 (1, 'Desgaste', 1), (2, 'Quebra', 1), (3, 'Vazamento', 1), (4, 'Superaquecimento', 1),
 (5, 'Vibração excessiva', 1), (6, 'Curto-circuito', 1), (7, 'Travamento', 1),
 (8, 'Desalinhamento', 1), (9, 'Corrosão', 1), (10, 'Falha de isolação', 0);
INSERT INTO vexor_man.local_falhas (id_local_falhas, descricao, ativo) VALUES
 (1, 'Rolamento', 1), (2, 'Acoplamento', 1), (3, 'Selo mecânico', 1), (4, 'Enrolamento do motor', 1),
 (5, 'Engrenagem', 1), (6, 'Correia', 1), (7, 'Mangueira hidráulica', 1), (8, 'Painel elétrico', 1),
 (9, 'Estrutura', 1), (10, 'Eixo', 0);
INSERT INTO vexor_man.causa_falhas (id_causa_falhas, descricao, ativo) VALUES
 (1, 'Falta de lubrificação', 1), (2, 'Fim de vida útil', 1), (3, 'Sobrecarga', 1),
 (4, 'Montagem incorreta', 1), (5, 'Operação inadequada', 1), (6, 'Contaminação', 1),
 (7, 'Falha de projeto', 1), (8, 'Material fora de especificação', 1), (9, 'Umidade', 1),
 (10, 'Causa não identificada', 0);

INSERT INTO vexor_man.item_verificacao (sequencial_verificacao, descricao) VALUES
 (1, 'Nível de óleo'), (2, 'Temperatura do mancal (°C)'), (3, 'Vibração global (mm/s)'),
 (4, 'Ruído anormal'), (5, 'Aperto dos parafusos de base'), (6, 'Estado das correias'),
 (7, 'Corrente do motor (A)'), (8, 'Vazamentos'), (9, 'Proteções instaladas'), (10, 'Limpeza geral');

INSERT INTO vexor_man.caracteristica_geral (sequencial_caracteristica_geral, descricao) VALUES
 (1, 'Potência'), (2, 'Tensão nominal'), (3, 'Corrente nominal'), (4, 'Rotação'),
 (5, 'Vazão'), (6, 'Pressão de trabalho'), (7, 'Capacidade'), (8, 'Peso');
INSERT INTO vexor_man.caracteristica (sequencial_caracteristica, sequencial_caracteristica_geral, unidade_medida) VALUES
 (1, 1, 'cv'), (2, 2, 'V'), (3, 3, 'A'), (4, 4, 'rpm'), (5, 5, 'm³/h'), (6, 6, 'bar'), (7, 7, 't'), (8, 8, 'kg');

INSERT INTO vexor_man.ferramenta (sequencial_ferramenta, codigo_ferramenta, descricao)
SELECT i, 'FER-' || lpad(i::text, 3, '0'), d
  FROM unnest(ARRAY['Jogo de chaves combinadas 6 a 32 mm', 'Torquímetro 40 a 200 N.m', 'Saca-polias hidráulico 10 t',
                    'Aquecedor indutivo de rolamentos', 'Alinhador a laser de eixos', 'Multímetro digital CAT III',
                    'Alicate amperímetro', 'Megôhmetro 1000 V', 'Talha manual de corrente 2 t',
                    'Relógio comparador com base magnética', 'Paquímetro 300 mm', 'Bomba de graxa manual',
                    'Máquina de solda inversora', 'Lixadeira angular 7 pol.', 'Termovisor portátil'])
       WITH ORDINALITY AS t(d, i);

INSERT INTO vexor_man.lubrificante (sequencial_lubrificante, descricao) VALUES
 (1, 'Graxa de lítio NLGI 2'), (2, 'Óleo para engrenagens ISO VG 220'), (3, 'Óleo hidráulico ISO VG 68'),
 (4, 'Óleo para compressores ISO VG 46'), (5, 'Graxa para altas temperaturas NLGI 2'),
 (6, 'Óleo para redutores ISO VG 320');

------------------------------------------------------------------------------------------
-- Equipment tree: 20 plant areas (1..20), 100 machines (21..120), 280 components (121..400)
------------------------------------------------------------------------------------------

CREATE TEMP TABLE tmp_area (n integer, tag text, descricao text, oc integer, empresa integer);
INSERT INTO tmp_area VALUES
 (1, 'LF1', 'Laminação a Frio - Linha 1', 3, 1), (2, 'LF2', 'Laminação a Frio - Linha 2', 4, 1),
 (3, 'LQ', 'Laminação a Quente', 5, 1), (4, 'FRQ', 'Forno de Reaquecimento', 6, 1),
 (5, 'ACI', 'Aciaria - Convertedor', 7, 1), (6, 'LC', 'Lingotamento Contínuo', 8, 1),
 (7, 'DEC', 'Decapagem', 9, 1), (8, 'GAL', 'Galvanização', 10, 1),
 (9, 'CAL', 'Utilidades - Caldeiras', 12, 1), (10, 'ARC', 'Utilidades - Ar Comprimido', 13, 1),
 (11, 'EN1', 'Linha de Envase 1', 26, 2), (12, 'EN2', 'Linha de Envase 2', 27, 2),
 (13, 'COZ', 'Cozimento e Extrusão', 28, 2), (14, 'SEC', 'Secadores', 29, 2),
 (15, 'CFR', 'Câmaras Frias', 31, 2), (16, 'MOA', 'Moagem', 33, 2),
 (17, 'PMA', 'Preparação de Massa', 37, 3), (18, 'EXT', 'Extrusora de Tijolos', 38, 3),
 (19, 'FTU', 'Forno Túnel', 39, 3), (20, 'SCC', 'Secador Contínuo', 40, 3);

INSERT INTO vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, sequencial_objeto_pai, estado, codigo_empresa)
SELECT n, tag, 'CTE' || lpad(n::text, 5, '0'), 'Área ' || descricao, oc, NULL, 'A', empresa
  FROM tmp_area;

CREATE TEMP TABLE tmp_maquina (k integer, sigla text, descricao text, fabricante text, modelo text);
INSERT INTO tmp_maquina VALUES
 (1, 'BB', 'Bomba centrífuga de água de resfriamento', 'KSB', 'Meganorm 80-250'),
 (2, 'CP', 'Compressor de ar parafuso', 'Atlas Copco', 'GA 75'),
 (3, 'VE', 'Ventilador de exaustão', 'Otam', 'RFS 630'),
 (4, 'RD', 'Redutor de velocidade', 'SEW', 'MC3PLHF'),
 (5, 'PR', 'Ponte rolante 10 t', 'Demag', 'EKKE 10'),
 (6, 'ET', 'Esteira transportadora', 'Metso', 'TC 800'),
 (7, 'PH', 'Prensa hidráulica', 'Schuler', 'PH 250'),
 (8, 'CL', 'Cadeira de laminação', 'Danieli', 'CL 4H'),
 (9, 'BO', 'Bobinadeira', 'Andritz', 'BB 30'),
 (10, 'DB', 'Desbobinadeira', 'Andritz', 'DB 30'),
 (11, 'TS', 'Tesoura rotativa', 'Fagor', 'TR 12'),
 (12, 'GV', 'Gerador de vapor aquatubular', 'Aalborg', 'AQ 20'),
 (13, 'TR', 'Torre de resfriamento', 'Alpina', 'AL 450'),
 (14, 'MX', 'Misturador horizontal', 'Lodige', 'FM 1200'),
 (15, 'EV', 'Envasadora rotativa', 'Krones', 'Modulfill'),
 (16, 'MM', 'Moinho de martelos', 'Bühler', 'DFZK'),
 (17, 'EX', 'Extrusora de rosca', 'Verdés', '051-C'),
 (18, 'QG', 'Queimador a gás', 'Weishaupt', 'G7'),
 (19, 'UH', 'Unidade hidráulica', 'Rexroth', 'ABPAC 250'),
 (20, 'CC', 'Centro de controle de motores', 'WEG', 'CCM-03');

-- Machine m (1..100) stands in area 1 + (m * 7) % 20 and is of kind 1 + (m * 3) % 20.
INSERT INTO vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, sequencial_objeto_pai, estado, codigo_empresa,
                                        id_bem, codigo_fornecedor, sequencial_risco, sequencial_seguranca,
                                        sequencial_providencia, sequencial_prioridade, fabricante, modelo,
                                        numero_serie, data_instalacao)
SELECT 20 + m,
       a.tag || '-' || k.sigla || '-' || lpad((1 + m / 20)::text, 2, '0'),
       'CTE' || lpad((20 + m)::text, 5, '0'),
       k.descricao || ' nº ' || (1 + m / 20),
       a.oc, a.n,
       CASE WHEN m IN (17, 58, 93) THEN 'D' ELSE 'A' END,
       a.empresa,
       CASE WHEN m <= 120 THEN m END,
       1 + (m * 7) % 20,
       CASE WHEN m % 4 <> 0 THEN 1 + m % 8 END,
       CASE WHEN m % 5 <> 0 THEN 1 + m % 8 END,
       CASE WHEN m % 3 <> 0 THEN 1 + m % 7 END,
       CASE WHEN m % 6 <> 0 THEN 2 + m % 4 END,
       k.fabricante, k.modelo,
       upper(substr(md5('serie' || m), 1, 10)),
       (localtimestamp(0) - (400 + m * 41) * interval '1 day')::date
  FROM generate_series(1, 100) m
  JOIN tmp_area a ON a.n = 1 + (m * 7) % 20
  JOIN tmp_maquina k ON k.k = 1 + (m * 3) % 20;

CREATE TEMP TABLE tmp_componente (k integer, sigla text, descricao text);
INSERT INTO tmp_componente VALUES
 (1, 'MT', 'Motor elétrico de indução'), (2, 'AC', 'Acoplamento elástico'),
 (3, 'MLA', 'Mancal de rolamento lado acoplado'), (4, 'MLO', 'Mancal de rolamento lado oposto'),
 (5, 'SM', 'Selo mecânico'), (6, 'RD', 'Redutor auxiliar'), (7, 'CR', 'Conjunto de correias em V'),
 (8, 'SV', 'Sensor de vibração'), (9, 'IF', 'Inversor de frequência'), (10, 'VS', 'Válvula solenoide');

-- Component c (1..280) belongs to machine 1 + (c - 1) % 100.
INSERT INTO vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, sequencial_objeto_pai, estado, codigo_empresa,
                                        codigo_fornecedor, sequencial_risco, sequencial_seguranca,
                                        sequencial_providencia, sequencial_prioridade, fabricante, numero_serie)
SELECT 120 + c,
       p.numero_tag || '-' || k.sigla || ((c - 1) / 100 + 1),
       'CTE' || lpad((120 + c)::text, 5, '0'),
       k.descricao || CASE WHEN k.k = 1 THEN ' ' || (ARRAY[5, 10, 25, 50, 75, 100, 150])[1 + c % 7] || ' cv' ELSE '' END
         || ' - ' || p.numero_tag,
       p.codigo_objeto_custo, p.sequencial_objeto_industria,
       CASE WHEN c % 37 = 0 THEN 'D' ELSE 'A' END,
       p.codigo_empresa,
       1 + (c * 11) % 20,
       p.sequencial_risco, p.sequencial_seguranca, p.sequencial_providencia, p.sequencial_prioridade,
       (ARRAY['WEG', 'SKF', 'FAG', 'Falk', 'Gates', 'Siemens', 'Eaton', 'Parker'])[1 + c % 8],
       upper(substr(md5('comp' || c), 1, 10))
  FROM generate_series(1, 280) c
  JOIN vexor_man.objeto_industria p ON p.sequencial_objeto_industria = 20 + 1 + (c - 1) % 100
  JOIN tmp_componente k ON k.k = 1 + (c * 7 + (c - 1) / 100) % 10;

INSERT INTO vexor_man.recomendacoes (sequencial_objeto_industria, sequencial_seguranca, sequencial_providencia,
                                     sequencial_prioridade, sequencial_risco)
SELECT o.sequencial_objeto_industria, o.sequencial_seguranca, o.sequencial_providencia,
       o.sequencial_prioridade, o.sequencial_risco
  FROM vexor_man.objeto_industria o
 WHERE o.sequencial_objeto_industria BETWEEN 21 AND 120 AND o.sequencial_objeto_industria % 2 = 0;

INSERT INTO vexor_man.ferramenta_objeto (sequencial_ferramenta, sequencial_objeto_industria)
SELECT DISTINCT 1 + (o * 3 + j * 5) % 15, o
  FROM generate_series(21, 120) o, generate_series(0, 1 + o % 3) j;

-- Characteristics: power, voltage and current of motors; speed, flow, pressure, capacity
-- and weight of machines.
INSERT INTO vexor_man.objeto_industria_caracteristic (sequencial_objeto_industria, sequencial_caracteristica, valor)
SELECT o.sequencial_objeto_industria, c.k,
       CASE c.k WHEN 1 THEN (ARRAY['5', '10', '25', '50', '75', '100', '150'])[1 + o.sequencial_objeto_industria % 7]
                WHEN 2 THEN (ARRAY['220', '380', '440'])[1 + o.sequencial_objeto_industria % 3]
                WHEN 3 THEN (ARRAY['14,2', '27,5', '64,0', '98,3', '132,0'])[1 + o.sequencial_objeto_industria % 5]
                WHEN 4 THEN (ARRAY['1750', '3500', '1150', '880'])[1 + o.sequencial_objeto_industria % 4]
                WHEN 5 THEN (ARRAY['45', '120', '250', '600'])[1 + o.sequencial_objeto_industria % 4]
                WHEN 6 THEN (ARRAY['6', '8', '10', '16', '210'])[1 + o.sequencial_objeto_industria % 5]
                WHEN 7 THEN (ARRAY['2', '5', '10', '20'])[1 + o.sequencial_objeto_industria % 4]
                ELSE (ARRAY['350', '780', '1250', '2400', '5600'])[1 + o.sequencial_objeto_industria % 5]
       END
  FROM vexor_man.objeto_industria o
  CROSS JOIN generate_series(1, 8) c(k)
 WHERE (o.sequencial_objeto_industria BETWEEN 21 AND 120 AND c.k IN (4, 5 + o.sequencial_objeto_industria % 4))
    OR (o.sequencial_objeto_industria > 120 AND o.descricao LIKE 'Motor%' AND c.k IN (1, 2, 3, 4));

-- Files attached to every fourth machine: a procedure text and sometimes a parts list.
INSERT INTO vexor_man.anexo_equipamento (id_anexo_equipamento, sequencial_objeto_industria, nome_arquivo,
                                         arquivo, data_inclusao, usuario)
SELECT row_number() OVER (ORDER BY o.sequencial_objeto_industria, f.k),
       o.sequencial_objeto_industria,
       CASE f.k WHEN 1 THEN 'C:\Manutencao\Procedimentos\bloqueio_' || lower(replace(o.numero_tag, '-', '_')) || '.txt'
                ELSE 'C:\Manutencao\Pecas\lista_pecas_' || lower(replace(o.numero_tag, '-', '_')) || '.csv' END,
       convert_to(CASE f.k
                    WHEN 1 THEN 'PROCEDIMENTO DE BLOQUEIO - ' || o.numero_tag || E'\r\n'
                                || o.descricao || E'\r\n'
                                || E'1. Comunicar a operação.\r\n2. Desligar no painel local e no CCM.\r\n'
                                || E'3. Aplicar cadeado e etiqueta pessoal.\r\n4. Testar a partida antes de iniciar.\r\n'
                    ELSE E'codigo;descricao;quantidade\r\n'
                         || E'1201;Rolamento 6310 2RS;2\r\n1388;Retentor 60x80x10;2\r\n2210;Graxa de lítio NLGI 2 (kg);1\r\n'
                  END, 'UTF8'),
       localtimestamp(0) - (o.sequencial_objeto_industria * 3) * interval '1 day',
       'MSOUZA'
  FROM vexor_man.objeto_industria o
  CROSS JOIN generate_series(1, 2) f(k)
 WHERE o.sequencial_objeto_industria BETWEEN 21 AND 120
   AND o.sequencial_objeto_industria % 4 = 0
   AND (f.k = 1 OR o.sequencial_objeto_industria % 8 = 0);

------------------------------------------------------------------------------------------
-- Preventive plans (120) and lubrication points (80)
------------------------------------------------------------------------------------------

INSERT INTO vexor_man.preventiva_equipamento (sequencial_preventiva_equipame, sequencial_objeto_industria,
                                              sequencial_tipo_manutencao, descricao, periodo, alerta,
                                              data_ultima_revisao, ativo)
SELECT p, 21 + (p - 1) % 100,
       (ARRAY[3, 4, 7, 3])[1 + p % 4],
       (ARRAY['Preventiva mecânica mensal', 'Preventiva elétrica trimestral', 'Lubrificação quinzenal',
              'Inspeção mecânica semestral'])[1 + p % 4],
       (ARRAY[30, 90, 15, 180])[1 + p % 4],
       (ARRAY[5, 7, 2, 10])[1 + p % 4],
       oracle.trunc(localtimestamp(0)) - ((p * 7) % (ARRAY[30, 90, 15, 180])[1 + p % 4]) * interval '1 day',
       CASE WHEN p IN (44, 97) THEN 0 ELSE 1 END
  FROM generate_series(1, 120) p;

-- Components foreseen by the plans (materials 1..50 of the materials data).
INSERT INTO vexor_man.componente_preventiva (id_componente_preventiva, sequencial_preventiva_equipame,
                                             codigo_material, quantidade)
SELECT row_number() OVER (ORDER BY p, j), p, 1 + (p * 7 + j * 13) % 50, 1 + (p + j) % 4
  FROM generate_series(1, 120) p, generate_series(1, 2) j;

INSERT INTO vexor_man.ponto_lubrificacao (sequencial_ponto_lubrificacao, sequencial_objeto_industria,
                                          sequencial_lubrificante, descricao, quantidade, periodo, data_base, alerta)
SELECT l, 21 + (l * 3) % 100, 1 + l % 6,
       (ARRAY['Mancal lado acoplado', 'Mancal lado oposto', 'Caixa de engrenagens', 'Reservatório hidráulico',
              'Cárter do compressor', 'Guias e barramentos'])[1 + l % 6],
       (ARRAY[0.05, 0.05, 12, 80, 20, 0.2])[1 + l % 6],
       (ARRAY[15, 15, 180, 365, 90, 7])[1 + l % 6],
       oracle.trunc(localtimestamp(0)) - (l % 15) * interval '1 day',
       CASE WHEN l % 5 <> 0 THEN (ARRAY[2, 2, 10, 15, 5, 1])[1 + l % 6] END
  FROM generate_series(1, 80) l;

------------------------------------------------------------------------------------------
-- Service orders
------------------------------------------------------------------------------------------

-- The order rows below are generated consistent with their references; foreign-key checks
-- row by row would make a large demo load many times slower, so they are switched off for
-- this bulk part only (superuser setting; reset at the end).
SET session_replication_role = replica;

-- Active equipment (machines and components) numbered per company, to pick from.
CREATE TEMP TABLE tmp_eq AS
SELECT row_number() OVER (PARTITION BY o.codigo_empresa ORDER BY o.sequencial_objeto_industria) AS idx,
       o.codigo_empresa, o.sequencial_objeto_industria, o.codigo_objeto_custo, o.numero_tag,
       o.sequencial_risco, o.sequencial_seguranca, o.sequencial_providencia, o.sequencial_prioridade
  FROM vexor_man.objeto_industria o
 WHERE o.sequencial_objeto_industria > 20 AND o.estado = 'A';
CREATE TEMP TABLE tmp_eq_qtd AS SELECT codigo_empresa, count(*) AS qtd FROM tmp_eq GROUP BY codigo_empresa;
CREATE INDEX ON tmp_eq (codigo_empresa, idx);
ANALYZE tmp_eq;
ANALYZE tmp_eq_qtd;

-- One row per order with its random draws. Every twelfth order comes from a preventive plan.
-- Opening dates are spread evenly over the last three years, within working hours.
CREATE TEMP TABLE tmp_os AS
SELECT i,
       CASE WHEN i % 12 = 0 THEN 1 + (i / 12) % 120 END AS plano,
       least(oracle.trunc(localtimestamp(0))
               - ((:orders - i)::numeric * 1095 / :orders)::integer * interval '1 day'
               + (7 * 60 + floor(random() * 600)) * interval '1 minute',
             localtimestamp(0) - interval '10 minutes')::timestamp(0) AS abertura,
       random() AS r_emp, random() AS r_eq, random() AS r_sit, random() AS r_tipo, random() AS r_reg,
       random() AS r_proc, random() AS r_fun, random() AS r_res, random() AS r_obs, random() AS r_ter,
       random() AS r_dias, random() AS r_par
  FROM generate_series(1, :orders) i;
ANALYZE tmp_os;

CREATE TEMP TABLE tmp_os2 AS
WITH base AS (
  SELECT t.*,
         pe.sequencial_objeto_industria AS eq_plano,
         pe.sequencial_tipo_manutencao AS tipo_plano,
         pe.descricao AS descricao_plano,
         coalesce(po.codigo_empresa,
                  CASE WHEN t.r_emp < 0.6 THEN 1 WHEN t.r_emp < 0.88 THEN 2 ELSE 3 END) AS empresa,
         extract(epoch FROM localtimestamp(0) - t.abertura) / 86400 AS idade
    FROM tmp_os t
    LEFT JOIN vexor_man.preventiva_equipamento pe ON pe.sequencial_preventiva_equipame = t.plano
    LEFT JOIN vexor_man.objeto_industria po ON po.sequencial_objeto_industria = pe.sequencial_objeto_industria
)
SELECT b.*,
       coalesce(b.eq_plano, e.sequencial_objeto_industria) AS equipamento,
       1 + floor(b.r_tipo * 40)::integer AS d,
       CASE WHEN b.idade < 30 THEN
                 CASE WHEN b.r_sit < 0.30 THEN 'N' WHEN b.r_sit < 0.70 THEN 'A' WHEN b.r_sit < 0.82 THEN 'P'
                      WHEN b.r_sit < 0.88 AND b.plano IS NULL THEN 'F' ELSE 'E' END
            WHEN b.idade < 120 THEN
                 CASE WHEN b.r_sit < 0.03 THEN 'N' WHEN b.r_sit < 0.25 THEN 'A' WHEN b.r_sit < 0.37 THEN 'P'
                      WHEN b.r_sit < 0.42 AND b.plano IS NULL THEN 'F' ELSE 'E' END
            ELSE CASE WHEN b.r_sit < 0.03 THEN 'A' WHEN b.r_sit < 0.05 THEN 'P'
                      WHEN b.r_sit < 0.07 AND b.plano IS NULL THEN 'F' ELSE 'E' END
       END AS situacao
  FROM base b
  JOIN tmp_eq_qtd q ON q.codigo_empresa = b.empresa
  LEFT JOIN tmp_eq e ON e.codigo_empresa = b.empresa AND e.idx = 1 + floor(b.r_eq * q.qtd)::integer;
CREATE UNIQUE INDEX ON tmp_os2 (i);
ANALYZE tmp_os2;

-- Employees by company: requesters (anyone) and maintenance responsibles.
CREATE TEMP TABLE tmp_fun AS
SELECT codigo_empresa,
       array_agg(codigo_funcionario ORDER BY codigo_funcionario) AS todos,
       array_agg(codigo_funcionario ORDER BY codigo_funcionario)
         FILTER (WHERE cargo ~ '(Mecânico|Eletricista|Soldador|Caldeireiro|Lubrificador|Instrumentista|Torneiro|Técnico|Supervisor|Engenheira)') AS manut
  FROM vexor_rh.funcionario
 GROUP BY codigo_empresa;

INSERT INTO vexor_man.ordem_servico (
  sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico, codigo_funcionario,
  codigo_objeto_custo, sequencial_objeto_industria, sequencial_risco, sequencial_tipo_manutencao,
  sequencial_prioridade, sequencial_seguranca, sequencial_providencia, sequencial_procedimento_padrao,
  data_abertura, data_encerramento, propria_terceiro, interno_externo, normal_fixa, obra, obracivmec,
  observacao, emprestimo, pre_encerrado, usuario, usuario_encerra, usuario_pre_encerra,
  data_pre_encerramento, codigo_empresa, codigo_responsavel_manutencao, codigo_responsavel2_manutencao,
  horario_parada_total, horario_parada_parcial)
SELECT t.i, t.i,
       CASE WHEN t.plano IS NOT NULL THEN t.descricao_plano || ' - ' || o.numero_tag
            ELSE (ARRAY['Substituir rolamento do lado acoplado - ruído anormal',
                        'Vazamento de óleo pelo retentor do eixo de saída',
                        'Vibração excessiva - verificar alinhamento e fixação da base',
                        'Motor elétrico desarmando por sobrecorrente',
                        'Trocar correias em V desgastadas',
                        'Aquecimento anormal no mancal',
                        'Reapertar conexões elétricas do painel',
                        'Substituir selo mecânico com vazamento',
                        'Reparar solda trincada na estrutura de apoio',
                        'Substituir válvula de retenção travada',
                        'Calibrar pressostato e manômetro da linha',
                        'Trocar mangueira hidráulica rompida',
                        'Ajustar tensão da corrente transportadora',
                        'Substituir contator queimado no CCM',
                        'Desobstruir tubulação de sucção',
                        'Troca de óleo do redutor',
                        'Fabricar e instalar proteção do acoplamento',
                        'Instalar sensor de vibração online',
                        'Reparar vazamento de ar comprimido na linha principal',
                        'Substituir refratário danificado',
                        'Trocar filtro de ar do compressor',
                        'Coleta de vibração - rota mensal',
                        'Termografia do painel elétrico',
                        'Revisão geral do cilindro hidráulico',
                        'Substituir roletes de carga da esteira',
                        'Corrigir desalinhamento da correia transportadora',
                        'Ajustar sensor indutivo de fim de curso',
                        'Trocar inversor de frequência com falha de IGBT',
                        'Reparar freio da ponte rolante',
                        'Substituir cabo de aço da talha',
                        'Refazer isolamento térmico da linha de vapor',
                        'Pintura anticorrosiva da estrutura',
                        'Afiar e trocar lâminas da tesoura',
                        'Recuperar eixo por metalização',
                        'Montar nova bomba dosadora',
                        'Remover motor e enviar para rebobinamento',
                        'Desentupir bico do queimador',
                        'Equipamento parado - não parte',
                        'Barulho metálico no redutor durante a partida',
                        'Verificar queda de pressão no sistema hidráulico'])
                 [t.d] || ' - ' || o.numero_tag
       END,
       f.todos[1 + floor(t.r_fun * array_length(f.todos, 1))::integer],
       o.codigo_objeto_custo,
       t.equipamento,
       CASE WHEN t.r_reg < 0.8 THEN o.sequencial_risco ELSE 1 + floor(t.r_reg * 80)::integer % 8 END,
       CASE WHEN t.plano IS NOT NULL THEN t.tipo_plano
            WHEN t.situacao = 'N' AND t.r_reg < 0.3 THEN NULL
            -- the maintenance type that goes with each request text above
            ELSE (ARRAY[2, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 7, 8, 8, 2, 2,
                        3, 5, 6, 3, 2, 1, 2, 1, 1, 9, 2, 8, 2, 2, 10, 1, 1, 1, 1, 1])[t.d] END,
       CASE WHEN t.r_reg < 0.7 THEN o.sequencial_prioridade ELSE 1 + floor(t.r_reg * 60)::integer % 6 END,
       CASE WHEN t.r_reg < 0.85 THEN o.sequencial_seguranca ELSE 1 + floor(t.r_reg * 80)::integer % 8 END,
       CASE WHEN t.r_reg < 0.75 THEN o.sequencial_providencia ELSE 1 + floor(t.r_reg * 70)::integer % 7 END,
       CASE WHEN t.r_proc < 0.6 THEN 1 ELSE 2 + floor(t.r_proc * 100)::integer % 10 END,
       t.abertura,
       CASE WHEN t.situacao = 'E' THEN least(t.abertura + (2 + floor(t.r_dias * 14 * 24)) * interval '1 hour',
                                            localtimestamp(0) - interval '1 minute')::timestamp(0) END,
       CASE WHEN t.r_ter < 0.10 THEN 'T' ELSE 'P' END,
       CASE WHEN t.r_ter < 0.06 THEN 'E' ELSE 'I' END,
       CASE WHEN t.situacao = 'F' THEN 'F' ELSE 'N' END,
       CASE WHEN t.r_ter > 0.95 THEN 'OB-' || to_char(t.abertura, 'YYYY') || '-' || lpad((t.i % 97)::text, 3, '0') END,
       CASE WHEN t.r_ter > 0.95 THEN (ARRAY['C', 'M'])[1 + t.i % 2] END,
       CASE WHEN t.r_obs < 0.3 THEN
            (ARRAY['Equipamento liberado para operação após teste de funcionamento.',
                   'Aguardando chegada de peça do fornecedor.',
                   'Serviço executado durante a parada programada.',
                   'Necessário programar a troca definitiva na próxima parada.',
                   'Peça substituída enviada para recuperação na oficina.',
                   'Operação acompanhou o teste e aprovou o serviço.',
                   'Verificado desgaste prematuro - abrir análise de falha.',
                   'Serviço realizado com apoio da equipe elétrica.'])[1 + floor(t.r_obs * 80)::integer % 8]
       END,
       CASE WHEN t.r_ter BETWEEN 0.5 AND 0.52 THEN 1 ELSE 0 END,
       CASE WHEN t.situacao IN ('P', 'E') THEN '1' ELSE '0' END,
       (ARRAY['JSILVA', 'MSOUZA', 'PLANEJADOR', 'SUPERVISOR', 'ADMIN'])[1 + t.i % 5],
       CASE WHEN t.situacao = 'E' THEN (ARRAY['PLANEJADOR', 'SUPERVISOR', 'MSOUZA'])[1 + t.i % 3] END,
       CASE WHEN t.situacao IN ('P', 'E') THEN (ARRAY['SUPERVISOR', 'PLANEJADOR', 'JSILVA'])[1 + t.i % 3] END,
       CASE WHEN t.situacao IN ('P', 'E') THEN least(t.abertura + (1 + floor(t.r_dias * 10 * 24)) * interval '1 hour',
                                                    localtimestamp(0) - interval '2 minutes')::timestamp(0) END,
       t.empresa,
       CASE WHEN t.situacao <> 'N' THEN f.manut[1 + floor(t.r_res * array_length(f.manut, 1))::integer] END,
       CASE WHEN t.situacao <> 'N' AND t.r_res < 0.25 THEN f.manut[1 + floor(t.r_fun * array_length(f.manut, 1))::integer] END,
       CASE WHEN t.situacao IN ('P', 'E') AND t.r_par < 0.4 THEN (1 + floor(t.r_par * 80)) * 15 / 1440.0 END,
       CASE WHEN t.situacao IN ('P', 'E') AND t.r_par < 0.15 THEN (1 + floor(t.r_par * 160)) * 15 / 1440.0 END
  FROM tmp_os2 t
  JOIN vexor_man.objeto_industria o ON o.sequencial_objeto_industria = t.equipamento
  JOIN tmp_fun f ON f.codigo_empresa = t.empresa;

INSERT INTO vexor_man.preventiva_os (sequencial_preventiva_os, sequencial_preventiva_equipame,
                                     sequencial_ordem_servico, data_prevista)
SELECT row_number() OVER (ORDER BY t.i), t.plano, t.i, oracle.trunc(t.abertura)
  FROM tmp_os2 t
 WHERE t.plano IS NOT NULL;

-- Labour: up to three crafts on three orders out of four that were opened by maintenance.
INSERT INTO vexor_man.ordem_serv_mao_obra (id_ordem_serv_mao_obra, sequencial_ordem_servico, mao_de_obra, tempo_estimado)
SELECT row_number() OVER (ORDER BY t.i, j), t.i,
       (ARRAY['MECÂNICO', 'ELETRICISTA', 'SOLDADOR', 'CALDEIREIRO', 'LUBRIFICADOR', 'INSTRUMENTISTA',
              'AJUDANTE GERAL', 'TORNEIRO MECÂNICO', 'PINTOR', 'PEDREIRO'])[1 + (t.i + j * 3) % 10],
       oracle.trunc(t.abertura) + (30 + 15 * floor(random() * 30)) * interval '1 minute'
  FROM tmp_os2 t
  CROSS JOIN generate_series(0, 2) j
 WHERE t.situacao <> 'N' AND t.r_proc < 0.75 AND j <= floor(t.r_proc * 4);

-- Bulletins: one per worked order, booked by its responsible, with one to three items.
CREATE TEMP TABLE tmp_bol AS
SELECT row_number() OVER (ORDER BY os.sequencial_ordem_servico) AS b,
       os.sequencial_ordem_servico AS os, os.codigo_empresa, os.data_abertura,
       coalesce(os.codigo_responsavel_manutencao, 2) AS funcionario,
       os.sequencial_tipo_manutencao AS tipo,
       t.r_dias
  FROM vexor_man.ordem_servico os
  JOIN tmp_os2 t ON t.i = os.sequencial_ordem_servico
 WHERE t.situacao <> 'N' AND (t.r_sit * 7 - floor(t.r_sit * 7)) < 0.65;
ANALYZE tmp_bol;

INSERT INTO vexor_man.boletim_servico (sequencial_boletim_servico, numero_boletim_servico, data_movimento,
                                       codigo_funcionario, codigo_empresa, usuario)
SELECT b, 100000 + b,
       least(oracle.trunc(data_abertura) + floor(r_dias * 3) * interval '1 day', oracle.trunc(localtimestamp(0))),
       funcionario, codigo_empresa, 'PLANEJADOR'
  FROM tmp_bol;

INSERT INTO vexor_man.item_boletim_servico (sequencial_item_boletim_servic, sequencial_boletim_servico,
                                            sequencial_ordem_servico, sequencial_servico, hora_inicio, hora_fim,
                                            hs_normais, hs_extras, observacao)
SELECT row_number() OVER (ORDER BY x.b, x.j), x.b, x.os, x.servico,
       x.inicio, x.inicio + (x.normais + x.extras) * interval '1 minute',
       x.normais, x.extras, x.observacao
  FROM (SELECT tb.b, j, tb.os,
               CASE WHEN tb.tipo = 7 THEN 8 ELSE 1 + (tb.os * 5 + j * 3) % 14 END AS servico,
               least(oracle.trunc(tb.data_abertura) + floor(tb.r_dias * 3) * interval '1 day',
                     oracle.trunc(localtimestamp(0))) + (7 + j * 3) * interval '1 hour' AS inicio,
               30 + 15 * floor(random() * 30) AS normais,
               CASE WHEN random() < 0.2 THEN 30 + 15 * floor(random() * 7) ELSE 0 END AS extras,
               CASE WHEN random() < 0.4 THEN
                    (ARRAY['Serviço concluído sem pendências.', 'Trocado rolamento e lubrificado.',
                           'Necessário retornar para reaperto após 24 horas.', 'Aguardando peça para finalizar.',
                           'Equipamento testado com a operação.', 'Realizada limpeza da área após o serviço.',
                           'Encontrado parafuso de base solto, reapertado.', 'Medições dentro do padrão.'])
                    [1 + floor(random() * 8)::integer]
               END AS observacao
          FROM tmp_bol tb
          CROSS JOIN generate_series(0, 2) j
         WHERE j <= tb.b % 3) x;

-- Check items ticked or measured on the bulletin items of preventive orders.
INSERT INTO vexor_man.verificacao_bis (sequencial_item_boletim_servic, sequencial_verificacao, verificado, valor)
SELECT ibs.sequencial_item_boletim_servic, v,
       CASE WHEN v IN (2, 3, 7) THEN 'N' WHEN (ibs.sequencial_item_boletim_servic + v) % 5 = 0 THEN 'N' ELSE 'S' END,
       CASE v WHEN 2 THEN (55 + ibs.sequencial_item_boletim_servic % 25)::text
              WHEN 3 THEN replace((1.2 + (ibs.sequencial_item_boletim_servic % 40) / 10.0)::text, '.', ',')
              WHEN 7 THEN (18 + ibs.sequencial_item_boletim_servic % 60)::text END
  FROM vexor_man.item_boletim_servico ibs
  JOIN vexor_man.preventiva_os po ON po.sequencial_ordem_servico = ibs.sequencial_ordem_servico
  CROSS JOIN generate_series(1, 10) v
 WHERE v <= 4 + ibs.sequencial_item_boletim_servic % 4 AND v % 2 = ibs.sequencial_item_boletim_servic % 2
    OR v IN (2, 3) AND ibs.sequencial_item_boletim_servic % 3 = 0;

-- Contractor services of the contracted, external orders.
INSERT INTO vexor_man.servico_terceiros (sequencial_servico_terceiros, sequencial_ordem_servico,
                                         sequencial_objeto_industria, sequencial_fornecedor, data, documento, valor)
SELECT row_number() OVER (ORDER BY os.sequencial_ordem_servico, j), os.sequencial_ordem_servico,
       os.sequencial_objeto_industria, 1 + (os.sequencial_ordem_servico * 7 + j) % 20,
       least(oracle.trunc(os.data_abertura) + (2 + j * 5) * interval '1 day', oracle.trunc(localtimestamp(0))),
       'NF ' || (10000 + (os.sequencial_ordem_servico * 37 + j) % 90000),
       round((350 + (os.sequencial_ordem_servico * 7919 + j * 104729) % 24650)::numeric, 2)
  FROM vexor_man.ordem_servico os
  CROSS JOIN generate_series(0, 1) j
 WHERE os.propria_terceiro = 'T' AND os.interno_externo = 'E'
   AND (j = 0 OR os.sequencial_ordem_servico % 3 = 0);

INSERT INTO vexor_man.item_servico_terceiro (sequencial_item_servico, sequencial_servico_terceiros, sequencial_servico)
SELECT row_number() OVER (ORDER BY st.sequencial_servico_terceiros, j), st.sequencial_servico_terceiros,
       1 + (st.sequencial_servico_terceiros * 3 + j * 5) % 14
  FROM vexor_man.servico_terceiros st
  CROSS JOIN generate_series(0, 1) j
 WHERE j = 0 OR st.sequencial_servico_terceiros % 2 = 0;

-- Failure analysis of half the closed corrective orders.
INSERT INTO vexor_man.analise_falha (id_analise_falha, id_falhas, id_local_falhas, id_causa_falhas, sequencial_ordem_servico)
SELECT row_number() OVER (ORDER BY os.sequencial_ordem_servico),
       1 + os.sequencial_ordem_servico % 9, 1 + (os.sequencial_ordem_servico / 3) % 9,
       1 + (os.sequencial_ordem_servico / 7) % 9, os.sequencial_ordem_servico
  FROM vexor_man.ordem_servico os
 WHERE os.data_encerramento IS NOT NULL AND os.sequencial_tipo_manutencao IN (1, 2)
   AND os.sequencial_ordem_servico % 2 = 0;

-- Asset transfers: a component taken out and another one put in, on a few closed orders.
INSERT INTO vexor_man.transferencia_ativo (id_transferencia_ativo, codigo_equipamento_ret, codigo_equipamento_inst,
                                           sequencial_ordem_servico, observacao)
SELECT row_number() OVER (ORDER BY os.sequencial_ordem_servico),
       os.sequencial_objeto_industria,
       121 + (os.sequencial_ordem_servico * 13) % 280,
       os.sequencial_ordem_servico,
       CASE WHEN os.sequencial_ordem_servico % 2 = 0 THEN 'Equipamento retirado enviado para a oficina de recuperação.'
            ELSE 'Substituído por equipamento reserva do almoxarifado.' END
  FROM vexor_man.ordem_servico os
 WHERE os.data_encerramento IS NOT NULL AND os.sequencial_objeto_industria > 120
   AND os.sequencial_ordem_servico % 29 = 0;

-- Lubrications executed under the lubrication orders.
INSERT INTO vexor_man.lubrificacao_executada (id_lubrificacao_executada, sequencial_ponto_lubrificacao,
                                              sequencial_ordem_servico, troca_vistoria, data_execucao, quantidade)
SELECT row_number() OVER (ORDER BY os.sequencial_ordem_servico, j),
       1 + (os.sequencial_ordem_servico * 13 + j) % 80,
       os.sequencial_ordem_servico,
       CASE WHEN (os.sequencial_ordem_servico + j) % 3 = 0 THEN 'T' ELSE 'V' END,
       os.data_abertura + interval '2 hours',
       CASE WHEN (os.sequencial_ordem_servico + j) % 3 = 0 THEN 1 + j END
  FROM vexor_man.ordem_servico os
  CROSS JOIN generate_series(0, 1) j
 WHERE os.sequencial_tipo_manutencao = 7;

RESET session_replication_role;
-- The labour above went in without the triggers that keep the order list's summary.
SELECT vexor_man.recalcula_resumo_mao_obra();

DROP TABLE tmp_bol, tmp_os2, tmp_os, tmp_eq, tmp_eq_qtd, tmp_fun, tmp_area, tmp_maquina, tmp_componente;

-- Keys of later inserts continue after the demo rows.
SELECT setval('vexor_man.sq_tipo_manutencao_os', (SELECT max(sequencial_tipo_manutencao) FROM vexor_man.tipo_manutencao_os)),
       setval('vexor_man.sq_risco_servico_os', (SELECT max(sequencial_risco) FROM vexor_man.risco_servico_os)),
       setval('vexor_man.sq_prioridade_servico_os', (SELECT max(sequencial_prioridade) FROM vexor_man.prioridade_servico_os)),
       setval('vexor_man.sq_seguranca_os', (SELECT max(sequencial_seguranca) FROM vexor_man.seguranca_os)),
       setval('vexor_man.sq_providencia_os', (SELECT max(sequencial_providencia) FROM vexor_man.providencia_os)),
       setval('vexor_man.sq_procedimento_padrao', (SELECT max(sequencial_procedimento_padrao) FROM vexor_man.procedimento_padrao)),
       setval('vexor_man.sq_procedimento_padrao_item', (SELECT max(sequencial_proc_padrao_item) FROM vexor_man.procedimento_padrao_item)),
       setval('vexor_man.sq_servico', (SELECT max(sequencial_servico) FROM vexor_man.servico)),
       setval('vexor_man.sq_referencia_preco', (SELECT max(sequencial_referencia_preco) FROM vexor_man.referencia_preco)),
       setval('vexor_man.sq_falhas', (SELECT max(id_falhas) FROM vexor_man.falhas)),
       setval('vexor_man.sq_local_falhas', (SELECT max(id_local_falhas) FROM vexor_man.local_falhas)),
       setval('vexor_man.sq_causa_falhas', (SELECT max(id_causa_falhas) FROM vexor_man.causa_falhas)),
       setval('vexor_man.sq_item_verificacao', (SELECT max(sequencial_verificacao) FROM vexor_man.item_verificacao)),
       setval('vexor_man.sq_caracteristica_geral', (SELECT max(sequencial_caracteristica_geral) FROM vexor_man.caracteristica_geral)),
       setval('vexor_man.sq_caracteristica', (SELECT max(sequencial_caracteristica) FROM vexor_man.caracteristica)),
       setval('vexor_man.sq_ferramenta', (SELECT max(sequencial_ferramenta) FROM vexor_man.ferramenta)),
       setval('vexor_man.sq_lubrificante', (SELECT max(sequencial_lubrificante) FROM vexor_man.lubrificante)),
       setval('vexor_man.sq_objeto_industria', (SELECT max(sequencial_objeto_industria) FROM vexor_man.objeto_industria)),
       setval('vexor_man.sq_anexo_equipamento', (SELECT max(id_anexo_equipamento) FROM vexor_man.anexo_equipamento)),
       setval('vexor_man.sq_preventiva_equipamento', (SELECT max(sequencial_preventiva_equipame) FROM vexor_man.preventiva_equipamento)),
       setval('vexor_man.sq_componente_preventiva', (SELECT max(id_componente_preventiva) FROM vexor_man.componente_preventiva)),
       setval('vexor_man.sq_ponto_lubrificacao', (SELECT max(sequencial_ponto_lubrificacao) FROM vexor_man.ponto_lubrificacao));

SELECT setval('vexor_man.sq_ordem_servico', greatest(1, (SELECT max(sequencial_ordem_servico) FROM vexor_man.ordem_servico))),
       setval('vexor_man.sq_preventiva_os', greatest(1, (SELECT max(sequencial_preventiva_os) FROM vexor_man.preventiva_os))),
       setval('vexor_man.sq_ordem_serv_mao_obra', greatest(1, (SELECT max(id_ordem_serv_mao_obra) FROM vexor_man.ordem_serv_mao_obra))),
       setval('vexor_man.sq_boletim_servico', greatest(1, (SELECT max(sequencial_boletim_servico) FROM vexor_man.boletim_servico))),
       setval('vexor_man.sq_item_boletim_servico', greatest(1, (SELECT max(sequencial_item_boletim_servic) FROM vexor_man.item_boletim_servico))),
       setval('vexor_man.sq_servico_terceiros', greatest(1, (SELECT max(sequencial_servico_terceiros) FROM vexor_man.servico_terceiros))),
       setval('vexor_man.sq_item_servico_terceiro', greatest(1, (SELECT max(sequencial_item_servico) FROM vexor_man.item_servico_terceiro))),
       setval('vexor_man.sq_analise_falha', greatest(1, (SELECT max(id_analise_falha) FROM vexor_man.analise_falha))),
       setval('vexor_man.sq_transferencia_ativo', greatest(1, (SELECT max(id_transferencia_ativo) FROM vexor_man.transferencia_ativo))),
       setval('vexor_man.sq_lubrificacao_executada', greatest(1, (SELECT max(id_lubrificacao_executada) FROM vexor_man.lubrificacao_executada)));
